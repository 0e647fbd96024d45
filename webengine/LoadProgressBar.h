#pragma once

#include "webengine/ViewOverlay.h"

#include <QTimer>

class QWebEnginePage;

// A thin bar over the top edge of the page that shows how far a load has
// got. It appears only once a load has run for longer than showDelayMs, so
// quick loads never flicker, and goes as soon as the load ends, however it
// ends. Between loads no timer runs.
class LoadProgressBar : public ViewOverlay
{
    Q_OBJECT

public:
    static constexpr int showDelayMs = 500;
    static constexpr int thickness = 3;

    LoadProgressBar(QWebEnginePage *page, QWidget *view);

    QSize sizeHint() const override { return {0, thickness}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void onLoadStarted();
    void onLoadProgress(int percent);
    void onLoadFinished();

    QTimer *m_showDelay;
    int m_progress = 0;
};
