#pragma once

#include "webengine/rules/FailurePage.h"

#include <QString>
#include <QUrl>

#include <optional>

class QWebEnginePage;

// Shows the reader's failure page in a page, in the colours given. A failure
// page given while another is still on its way would leave the view at its
// data: address, so the latest one waits for it and follows. Only the end of
// the failure page's own load ends it: the load it replaced may end after it
// was given.
class FailureDisplay
{
public:
    struct Failure
    {
        QUrl address;
        QString reason;
    };
    // What the end of a load was to the failure page.
    struct Ended
    {
        // The failure page's own load.
        bool own = false;
        // The failure page to show now: one that waited, or the same one once
        // more when the engine cut its load short (a load of the page's that
        // was stopped for it can do that), never a failure page about it.
        std::optional<Failure> next;
    };

    explicit FailureDisplay(QWebEnginePage *page);

    void setColours(const FailurePage::Colours &colours) { m_colours = colours; }

    void show(const Failure &failure);
    // The load of the failure page given last has started.
    void started();
    // A load ended; `failed`: the engine cut it short.
    Ended loadEnded(bool failed);
    // Nothing on its way any more: a chapter replaces it, or it went with
    // the page's process.
    void drop();

private:
    enum class Stage {
        None,
        // Given to the page, its load not yet started.
        Given,
        Loading,
    };

    QWebEnginePage *m_page;
    FailurePage::Colours m_colours;
    Stage m_stage = Stage::None;
    std::optional<Failure> m_next;
    // The one given last, and whether it has been given again.
    Failure m_shown;
    bool m_givenAgain = false;
};
