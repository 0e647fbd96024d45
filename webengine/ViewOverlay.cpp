#include "webengine/ViewOverlay.h"

#include <QEvent>

ViewOverlay::ViewOverlay(Edge edge, QWidget *view)
    : QWidget(view)
    , m_edge(edge)
{
    hide();
    view->installEventFilter(this);
}

void ViewOverlay::place()
{
    const QWidget *view = parentWidget();
    const int height = qMin(sizeHint().height(), view->height());
    const int top = m_edge == Edge::Top ? 0 : view->height() - height;
    setGeometry(0, top, view->width(), height);
}

bool ViewOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget()) {
        switch (event->type()) {
        case QEvent::Resize:
            if (isVisible())
                place();
            break;
        case QEvent::ChildAdded:
        case QEvent::ChildPolished:
            raise();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ViewOverlay::showEvent(QShowEvent *event)
{
    place();
    raise();
    QWidget::showEvent(event);
}
