#include "webengine/view/WheelZoom.h"

#include "webengine/rules/ZoomSteps.h"

#include <QWebEngineView>
#include <QWheelEvent>

namespace {

// One notch of an ordinary mouse wheel, in eighths of a degree.
constexpr int notch = 120;

} // namespace

WheelZoom::WheelZoom(QWebEngineView *view)
    : ViewInputFilter(view)
    , m_view(view)
{
}

bool WheelZoom::filterInput(QObject *watched, QEvent *event)
{
    // The wheel goes to the engine's widget inside the view.
    if (watched == m_view || event->type() != QEvent::Wheel)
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
