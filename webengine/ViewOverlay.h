#pragma once

#include <QWidget>

// A strip that floats over one edge of the web view, across its full width,
// without taking any room from the page. The engine puts its own render
// widget into the view when a page first shows, and again when a page goes
// to a new render process; the strip raises itself above each newcomer.
class ViewOverlay : public QWidget
{
    Q_OBJECT

public:
    enum class Edge { Top, Bottom };

    ViewOverlay(Edge edge, QWidget *view);

protected:
    // Puts the strip along its edge at the height of its size hint.
    void place();

    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    const Edge m_edge;
};
