#pragma once

#include <QObject>
#include <QTimer>

class PageProcessGuard;
class QVariant;
class QWebEnginePage;

// Watches what the page waits on, from a chapter asked for to a document
// that shows something to read. Each phase decides, in one place, whether
// the stall limit runs and what the guard asks the page's process:
// - Idle: nothing waits on the page; neither;
// - Asked: a chapter waits on the page shown now to let go: that page must
//   answer;
// - Arriving: a load has started and shows nothing yet: anything that
//   arrives or shows starts the stall limit again, and the guard asks what
//   has come (the engine has no overall timeout: a server that accepts and
//   never answers would leave the load running for ever);
// - Shown: something readable shows; the stall limit no longer applies,
//   and the page must keep answering until the load ends.
class LoadWatch : public QObject
{
    Q_OBJECT

public:
    enum class Phase {
        Idle,
        Asked,
        Arriving,
        Shown,
    };
    Q_ENUM(Phase)

    static constexpr int defaultStallTimeoutMs = 30000;

    LoadWatch(QWebEnginePage *page, PageProcessGuard *guard);

    Phase phase() const { return m_phase; }

    void ask() { enter(Phase::Asked); }
    // Load `documentMark` has started (PageScripts::markEarlierDocument).
    void arrive(quint64 documentMark);
    void end() { enter(Phase::Idle); }

    int stallTimeout() const { return m_stallTimer.interval(); }
    void setStallTimeout(int milliseconds) { m_stallTimer.setInterval(milliseconds); }

Q_SIGNALS:
    // The load has shown and received nothing for the stall timeout.
    void stalled();

private:
    void enter(Phase phase);
    void onAnswer(const QVariant &answer);

    PageProcessGuard *m_guard;
    Phase m_phase = Phase::Idle;
    quint64 m_documentMark = 0;
    // The document's size at the last answer: growth means it is still
    // arriving.
    qint64 m_documentSize = -1;
    QTimer m_stallTimer;
};
