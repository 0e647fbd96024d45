#pragma once

#include "webengine/view/ViewInputFilter.h"

class QWebEngineView;

// Ctrl+wheel zooms the page in the browsers' steps (ZoomSteps), one step a
// wheel notch; a touchpad's small movements add up to notches. The engine
// would step by a tenth instead, off the scale the zoom keys use.
class WheelZoom : public ViewInputFilter
{
    Q_OBJECT

public:
    explicit WheelZoom(QWebEngineView *view);

protected:
    bool filterInput(QObject *watched, QEvent *event) override;

private:
    QWebEngineView *m_view;
    int m_pendingDelta = 0;
};
