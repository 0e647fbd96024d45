#pragma once

#include <QList>
#include <QtGlobal>

#include <array>
#include <optional>

// How many loads a page may start by itself (refresh, script, reload,
// redirects) before the reader acts. A page over a limit has every further
// load of its own refused until the reader presses a key or a button, or
// asks for a chapter. Loads that start just after the reader's input are
// theirs and not counted. Times are milliseconds on one steady clock.
class SelfLoadLimit
{
public:
    // What the page starts: a load of its own (reload, refresh, a script or
    // a form leading elsewhere, history), a redirect (a server's, or a
    // reload or refresh while the page loads), or anything else (a link),
    // which counts against no limit.
    enum class Kind {
        Load,
        Redirect,
        Other,
    };
    enum class Verdict {
        Allow,
        // Refused: one load too many just now, or one since.
        StartRefusing,
        Refuse,
    };

    // More than `loads` of `kind` within `windowMs` are one too many.
    struct Limit
    {
        Kind kind;
        int loads;
        qint64 windowMs;
    };
    // The engine itself follows at most 20 redirects for one load.
    static constexpr std::array<Limit, 2> limits{{
        {Kind::Load, 5, 10000},
        {Kind::Redirect, 25, 10000},
    }};
    static constexpr qint64 readerInputGraceMs = 1000;

    // The page starts a load of this kind at `now`.
    Verdict pageStarts(Kind kind, qint64 now);
    bool isRefusing() const { return m_refusing; }

    // The reader pressed a key or a button: the count starts afresh, and
    // what starts within the grace is theirs.
    void readerActed(qint64 now);
    // The reader asked for a chapter: the count starts afresh.
    void restart();

private:
    // Start times of the loads counted, per counted kind, as long as the
    // longest window for it.
    std::array<QList<qint64>, 2> m_times;
    std::optional<qint64> m_lastReaderInput;
    bool m_refusing = false;
};
