#pragma once

#include <QWidget>

// A strip that floats over one edge of the web view, across its full width,
// without taking any room from the page. It is a sibling of the view, on top
// of it, rather than a child: the view's accessible object lists only the
// page's document, so a child of the view would be out of reach of a
// screen reader.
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
    QWidget *const m_view;
};
