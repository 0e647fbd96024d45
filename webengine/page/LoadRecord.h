#pragma once

#include "webengine/page/PageScripts.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

class QWebEngineLoadingInfo;

// Who starts a load of the page. Each starter sets it for the next load;
// the load's start takes it, leaving Unasked.
enum class LoadOrigin {
    // Nobody asked: the engine started a load of the page's (a refresh).
    Unasked,
    // The page asked, and the navigation was counted as its own load.
    PageNavigation,
    // The reader opened a chapter, or it loads again in a fresh process.
    Chapter,
    // The empty document that starts the render process.
    WarmUp,
    // The reader's own failure page.
    FailurePage,
};

// What happens during one load, from its start to its end; a new load
// starts a new record.
struct LoadRecord
{
    LoadRecord() = default;
    LoadRecord(LoadOrigin from, const QUrl &asked)
        : origin(from)
        , redirectChain{asked}
    {
    }

    LoadOrigin origin = LoadOrigin::Unasked;
    // The addresses the load has been sent to, redirects included: the
    // first is the one asked for.
    QList<QUrl> redirectChain;
    // A redirect that the reader does not open.
    std::optional<QUrl> refusedRedirect;
    // The site (401) or a proxy (407) asked for a login.
    std::optional<int> loginStatus;
    // The mark of the document shown before the load (PageScripts).
    quint64 documentMark = 0;

    QUrl address() const { return redirectChain.value(0); }
    // A redirect came back to an address the load had been sent to.
    bool cameBack() const;

    // Why the load failed, in Russian, as the failure page says.
    QString failureReason(const QWebEngineLoadingInfo &info) const;
    // Why a load that ended at `endedAt` left no page of the book on screen,
    // as the check at its end found (PageScripts::EndCheck).
    QString noPageReason(PageScripts::EndCheck found, const QUrl &endedAt) const;
};
