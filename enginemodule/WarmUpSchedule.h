#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// When a web view control warms the engine up, and in what order. A moment
// after its window's first paint, once the window manager's own round of
// exposes and repaints is over and well before anyone can have picked a
// chapter, the schedule makes sure the window's picture is on screen, has
// the module prepared off the event loop (EngineModule::prepareInBackground)
// and then runs the control's steps on this thread, each at a turn of the
// event loop of its own, so that the window answers in between.
class WarmUpSchedule : public QObject
{
    Q_OBJECT

public:
    // A step of the warm-up; returns whether the warm-up goes on.
    using Step = std::function<bool()>;

    // `wanted` says whether the warm-up is still of use; it is asked until
    // the preparation starts. The schedule starts once the event loop runs
    // (a form is set up before it is put on screen).
    WarmUpSchedule(QWidget *control, std::function<bool()> wanted, QList<Step> steps);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchWindow();
    void afterPaint();
    void prepare();
    void runNextStep();

    QWidget *m_control;
    std::function<bool()> m_wanted;
    QList<Step> m_steps;
    QPointer<QWidget> m_watchedWindow;
};
