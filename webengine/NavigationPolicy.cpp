#include "webengine/NavigationPolicy.h"

#include <QUrl>

namespace NavigationPolicy {

namespace {

bool isOneOf(const QString &scheme, std::initializer_list<const char *> schemes)
{
    for (const char *candidate : schemes) {
        if (scheme == QLatin1String(candidate))
            return true;
    }
    return false;
}

} // namespace

bool isWebAddress(const QUrl &url)
{
    return isOneOf(url.scheme(), {"http", "https"});
}

Decision decide(const QUrl &url, QWebEnginePage::NavigationType type)
{
    const QString scheme = url.scheme();
    if (isWebAddress(url))
        return Decision::Follow;
    // Our own failure page is loaded as data; an http page cannot open one.
    if (isOneOf(scheme, {"about", "data", "blob", "javascript"}))
        return Decision::Follow;
    if (scheme.isEmpty()
        || isOneOf(scheme, {"file", "qrc", "chrome", "chrome-error", "chrome-untrusted",
                            "devtools", "view-source", "filesystem", "ftp", "ws", "wss"})) {
        return Decision::Refuse;
    }
    // Typed, reloaded, submitted or from history: not a link being followed.
    // (A redirect after a click still comes as a clicked link; ChapterPage
    // checks that the address is the link under the pointer.)
    if (type != QWebEnginePage::NavigationTypeLinkClicked)
        return Decision::Refuse;
    return Decision::OfferHandOver;
}

} // namespace NavigationPolicy
