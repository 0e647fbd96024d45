#include "webengine/view/ViewInputFilter.h"

#include <QChildEvent>
#include <QWidget>

ViewInputFilter::ViewInputFilter(QWidget *view)
    : QObject(view)
    , m_view(view)
{
    view->installEventFilter(this);
    for (QObject *child : view->children())
        watch(child);
}

void ViewInputFilter::watch(QObject *child)
{
    if (child->isWidgetType())
        child->installEventFilter(this);
}

bool ViewInputFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::ChildAdded)
        watch(static_cast<QChildEvent *>(event)->child());
    return filterInput(watched, event);
}
