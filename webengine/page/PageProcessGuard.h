#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariant>

class QWebEnginePage;

// Keeps one page's render process from holding the reader: a page whose
// scripts never return, or that takes too much memory, has its process
// ended. The page then reports the process as gone (renderProcessTerminated)
// and starts a fresh one for what it shows next.
// - Answering: while something waits on the page (a load, a chapter the
//   reader asked for), it is asked a small question in the application's
//   own script world every second; no answer to any of them for
//   answerTimeout ends it. (A question may be lost when a document is
//   replaced; the next one is not.)
// - Memory: the process's memory is read as often as its ceiling needs
//   (MemoryCeiling); above the ceiling, it is ended.
class PageProcessGuard : public QObject
{
    Q_OBJECT

public:
    enum class Reason {
        Unresponsive,
        TooMuchMemory,
    };
    Q_ENUM(Reason)

    // Twice the longest a large chapter page may keep its process busy on
    // a loaded machine: a page that is merely slow must not be ended.
    static constexpr int defaultAnswerTimeoutMs = 10000;

    explicit PageProcessGuard(QWebEnginePage *page);

    // 2 GiB, or a quarter of the machine's physical memory where less.
    static qint64 defaultMemoryCeiling();

    // Asks the page `probe` (a script whose value must not be null) until
    // stopWatching(); every answer comes as answered(). Watching again only
    // changes the question.
    void watch(const QString &probe);
    void stopWatching();

    int answerTimeout() const { return m_answerTimeout; }
    void setAnswerTimeout(int milliseconds) { m_answerTimeout = milliseconds; }
    qint64 memoryCeiling() const { return m_memoryCeiling; }
    void setMemoryCeiling(qint64 bytes);

Q_SIGNALS:
    void answered(const QVariant &value);
    // The guard has ended the page's render process, for this reason.
    void processEnded(PageProcessGuard::Reason reason);

private:
    void ask();
    void onAnswer(quint64 watch, const QVariant &value);
    void startWaiting();
    void checkMemory();
    void endProcess(Reason reason);

    QWebEnginePage *m_page;
    QString m_probe;
    bool m_watching = false;
    // Counts watches, so that a late answer from an earlier one is ignored.
    quint64 m_watch = 0;
    int m_answerTimeout = defaultAnswerTimeoutMs;
    // Since the last answer, the start of the watch, or a new process.
    QElapsedTimer m_waiting;
    // The process waited on: a process that was not there, or has since
    // gone, proves nothing by not answering.
    qint64 m_waitedProcess = 0;
    qint64 m_endedProcess = 0;
    qint64 m_memoryCeiling;
    QTimer m_questions;
    QTimer m_memoryCheck;
};
