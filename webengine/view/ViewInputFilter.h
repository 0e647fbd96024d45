#pragma once

#include <QObject>

class QWidget;

// Sees the input a web view gets. The engine delivers it to a widget of its
// own inside the view, which comes when a page first shows and again with
// each new render process; this filter follows that widget, and hands every
// event of the view and of its child widgets to filterInput.
class ViewInputFilter : public QObject
{
    Q_OBJECT

protected:
    explicit ViewInputFilter(QWidget *view);

    // As QObject::eventFilter: true stops the event.
    virtual bool filterInput(QObject *watched, QEvent *event) = 0;

    QWidget *view() const { return m_view; }

private:
    bool eventFilter(QObject *watched, QEvent *event) final;
    void watch(QObject *child);

    QWidget *m_view;
};
