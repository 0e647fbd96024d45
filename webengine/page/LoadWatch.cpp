#include "webengine/page/LoadWatch.h"

#include "webengine/page/PageProcessGuard.h"
#include "webengine/page/PageScripts.h"

#include <QVariant>
#include <QWebEnginePage>

LoadWatch::LoadWatch(QWebEnginePage *page, PageProcessGuard *guard)
    : QObject(page)
    , m_guard(guard)
{
    m_stallTimer.setSingleShot(true);
    m_stallTimer.setInterval(defaultStallTimeoutMs);
    connect(&m_stallTimer, &QTimer::timeout, this, &LoadWatch::stalled);
    connect(page, &QWebEnginePage::loadProgress, this, [this] {
        if (m_phase == Phase::Arriving)
            m_stallTimer.start();
    });
    connect(guard, &PageProcessGuard::answered, this, &LoadWatch::onAnswer);
}

void LoadWatch::arrive(quint64 documentMark)
{
    m_documentMark = documentMark;
    m_documentSize = -1;
    enter(Phase::Arriving);
}

void LoadWatch::enter(Phase phase)
{
    m_phase = phase;
    if (phase == Phase::Arriving)
        m_stallTimer.start();
    else
        m_stallTimer.stop();
    switch (phase) {
    case Phase::Idle:
        m_guard->stopWatching();
        break;
    case Phase::Arriving:
        m_guard->watch(PageScripts::loadProbe(m_documentMark));
        break;
    case Phase::Asked:
    case Phase::Shown:
        m_guard->watch(PageScripts::livenessProbe());
        break;
    }
}

void LoadWatch::onAnswer(const QVariant &answer)
{
    const QVariantList values = answer.toList();
    if (m_phase != Phase::Arriving || values.size() != 3 || values.at(0).toInt() != 1)
        return;
    if (values.at(1).toInt() == 1) {
        enter(Phase::Shown);
        return;
    }
    const qint64 size = values.at(2).toLongLong();
    if (size != m_documentSize) {
        m_documentSize = size;
        m_stallTimer.start();
    }
}
