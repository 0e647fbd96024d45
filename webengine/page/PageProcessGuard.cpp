#include "webengine/page/PageProcessGuard.h"

#include "webengine/page/RenderProcess.h"
#include "webengine/page/SystemMemory.h"
#include "webengine/rules/MemoryCeiling.h"

#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineScript>

namespace {

constexpr int questionIntervalMs = 1000;

} // namespace

PageProcessGuard::PageProcessGuard(QWebEnginePage *page)
    : QObject(page)
    , m_page(page)
    , m_memoryCeiling(defaultMemoryCeiling())
{
    m_questions.setInterval(questionIntervalMs);
    connect(&m_questions, &QTimer::timeout, this, &PageProcessGuard::ask);
    m_memoryCheck.setInterval(MemoryCeiling::checkIntervalMs(m_memoryCeiling));
    connect(&m_memoryCheck, &QTimer::timeout, this, &PageProcessGuard::checkMemory);
    m_memoryCheck.start();
    // A new process has not been asked anything yet.
    connect(page, &QWebEnginePage::renderProcessPidChanged, this, [this] {
        if (m_watching)
            startWaiting();
    });
}

qint64 PageProcessGuard::defaultMemoryCeiling()
{
    return MemoryCeiling::forMachine(SystemMemory::physicalBytes());
}

void PageProcessGuard::setMemoryCeiling(qint64 bytes)
{
    m_memoryCeiling = bytes;
    m_memoryCheck.setInterval(MemoryCeiling::checkIntervalMs(bytes));
}

void PageProcessGuard::watch(const QString &probe, Patience patience)
{
    m_probe = probe;
    if (m_watching && patience == m_patience)
        return;
    const bool firstQuestion = !m_watching;
    m_patience = patience;
    m_leftEntry = m_page->history()->currentItemIndex();
    m_questions.setInterval(patience == Patience::PageLeft ? leavingTimeoutMs / 4
                                                           : questionIntervalMs);
    if (firstQuestion) {
        m_watching = true;
        ++m_watch;
    }
    startWaiting();
    m_questions.start();
    if (firstQuestion || patience == Patience::PageLeft)
        ask();
}

void PageProcessGuard::stopWatching()
{
    m_watching = false;
    ++m_watch;
    m_questions.stop();
}

void PageProcessGuard::startWaiting()
{
    m_waiting.start();
    m_waitedProcess = m_page->renderProcessPid();
}

void PageProcessGuard::ask()
{
    const qint64 process = m_page->renderProcessPid();
    if (process <= 0 || process != m_waitedProcess) {
        startWaiting();
    } else if (m_patience == Patience::PageLeft
               && m_page->history()->currentItemIndex() != m_leftEntry) {
        // The next document has taken the page's place: it is the page
        // being read now, and may be busy with itself for a while.
        m_patience = Patience::PageBeingRead;
        m_questions.setInterval(questionIntervalMs);
        startWaiting();
    } else if (m_patience == Patience::PageLeft && m_waiting.hasExpired(leavingTimeoutMs)) {
        endProcess(Reason::LeftPageUnresponsive);
        return;
    } else if (m_waiting.hasExpired(m_answerTimeout)) {
        endProcess(Reason::Unresponsive);
        return;
    }
    const quint64 watch = m_watch;
    m_page->runJavaScript(m_probe, QWebEngineScript::ApplicationWorld,
                          [this, watch](const QVariant &value) { onAnswer(watch, value); });
}

void PageProcessGuard::onAnswer(quint64 watch, const QVariant &value)
{
    // No value comes when the page goes away first (also while it is being
    // destroyed): nothing of the page may be touched then.
    if (!value.isValid() || watch != m_watch)
        return;
    m_waiting.start();
    Q_EMIT answered(value);
}

void PageProcessGuard::checkMemory()
{
    if (m_memoryCeiling <= 0)
        return;
    const qint64 used = RenderProcess::memoryBytes(m_page->renderProcessPid());
    if (used > m_memoryCeiling)
        endProcess(Reason::TooMuchMemory);
}

void PageProcessGuard::endProcess(Reason reason)
{
    const qint64 process = m_page->renderProcessPid();
    stopWatching();
    // The page may report an ended process until the engine has noticed.
    if (process == m_endedProcess || !RenderProcess::end(process))
        return;
    m_endedProcess = process;
    Q_EMIT processEnded(reason);
}
