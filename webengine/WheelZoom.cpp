#include "webengine/WheelZoom.h"

#include "webengine/ZoomSteps.h"

#include <QChildEvent>
#include <QWebEngineView>
#include <QWheelEvent>

namespace {

// One notch of an ordinary mouse wheel, in eighths of a degree.
constexpr int notch = 120;

} // namespace

WheelZoom::WheelZoom(QWebEngineView *view)
    : QObject(view)
    , m_view(view)
{
    // The wheel goes to the widget the engine puts inside the view, which
    // comes when a page first shows and again with each new render process.
    view->installEventFilter(this);
    for (QObject *child : view->children())
        watch(child);
}

void WheelZoom::watch(QObject *child)
{
    if (child->isWidgetType())
        child->installEventFilter(this);
}

bool WheelZoom::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view) {
        if (event->type() == QEvent::ChildAdded)
            watch(static_cast<QChildEvent *>(event)->child());
        return false;
    }
    if (event->type() != QEvent::Wheel)
        return false;
    auto *wheel = static_cast<QWheelEvent *>(event);
    if (!(wheel->modifiers() & Qt::ControlModifier))
        return false;

    m_pendingDelta += wheel->angleDelta().y();
    while (m_pendingDelta >= notch) {
        m_pendingDelta -= notch;
        m_view->setZoomFactor(ZoomSteps::larger(m_view->zoomFactor()));
    }
    while (m_pendingDelta <= -notch) {
        m_pendingDelta += notch;
        m_view->setZoomFactor(ZoomSteps::smaller(m_view->zoomFactor()));
    }
    return true;
}
