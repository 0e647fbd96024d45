#include "enginemodule/WarmUpSchedule.h"

#include "enginemodule/EngineModule.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

// From the window's first paint to the warm-up: long enough for the window
// manager's exposes and repaints that follow a new window, short against
// the time a reader takes to pick a chapter.
constexpr int afterPaintDelayMs = 100;

} // namespace

WarmUpSchedule::WarmUpSchedule(QWidget *control, std::function<bool()> wanted, QList<Step> steps)
    : QObject(control)
    , m_control(control)
    , m_wanted(std::move(wanted))
    , m_steps(std::move(steps))
{
    QTimer::singleShot(0, this, &WarmUpSchedule::watchWindow);
}

void WarmUpSchedule::watchWindow()
{
    if (!m_wanted())
        return;
    QWidget *top = m_control->window();
    if (top->isVisible() && top->windowHandle() && top->windowHandle()->isExposed()) {
        // Already on screen before the loop ran.
        afterPaint();
        return;
    }
    m_watchedWindow = top;
    m_watchedWindow->installEventFilter(this);
}

bool WarmUpSchedule::eventFilter(QObject *watched, QEvent *event)
{
    // The window's first paint: the reader sees the window now.
    if (watched == m_watchedWindow && event->type() == QEvent::Paint) {
        m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = nullptr;
        afterPaint();
    }
    return QObject::eventFilter(watched, event);
}

void WarmUpSchedule::afterPaint()
{
    QTimer::singleShot(afterPaintDelayMs, this, &WarmUpSchedule::prepare);
}

void WarmUpSchedule::prepare()
{
    if (!m_wanted())
        return;
    // The steps hold the event loop for a while: first make sure the
    // window's picture has reached the screen (Qt hands it to the window
    // system and waits until the window system has dealt with it).
    QGuiApplication::sync();
    EngineModule::prepareInBackground(this, [this] { runNextStep(); });
}

void WarmUpSchedule::runNextStep()
{
    if (m_steps.isEmpty() || !m_steps.takeFirst()()) {
        m_steps.clear();
        return;
    }
    QTimer::singleShot(0, this, &WarmUpSchedule::runNextStep);
}
