#include "webengine/view/ViewOverlay.h"

#include <QEvent>

ViewOverlay::ViewOverlay(Edge edge, QWidget *view)
    : QWidget(view->parentWidget())
    , m_edge(edge)
    , m_view(view)
{
    hide();
    view->installEventFilter(this);
}

void ViewOverlay::place()
{
    const QRect area = m_view->geometry();
    const int height = qMin(sizeHint().height(), area.height());
    const int top = m_edge == Edge::Top ? area.top() : area.bottom() + 1 - height;
    setGeometry(area.left(), top, area.width(), height);
}

bool ViewOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && isVisible()
        && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        place();
    }
    return QWidget::eventFilter(watched, event);
}

void ViewOverlay::showEvent(QShowEvent *event)
{
    place();
    raise();
    QWidget::showEvent(event);
}
