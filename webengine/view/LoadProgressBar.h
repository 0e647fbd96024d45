#pragma once

#include "webengine/view/ViewOverlay.h"

#include <QTimer>

class QProgressBar;
class QWebEnginePage;

// A thin bar over the top edge of the page that shows how far a load has
// got. It appears only once a load has run for longer than showDelayMs, so
// quick loads never flicker, and goes as soon as the load ends, however it
// ends. Between loads no timer runs. Inside it is a progress bar, so a
// screen reader finds it as one and hears its value.
class LoadProgressBar : public ViewOverlay
{
    Q_OBJECT

public:
    static constexpr int showDelayMs = 500;
    static constexpr int thickness = 3;

    LoadProgressBar(QWebEnginePage *page, QWidget *view);

    QSize sizeHint() const override { return {0, thickness}; }

private:
    void onLoadStarted();
    void onLoadProgress(int percent);
    void onLoadFinished();

    QTimer *m_showDelay;
    QProgressBar *m_bar;
};
