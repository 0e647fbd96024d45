#include "webengine/rules/NavigationPolicy.h"

#include <QUrl>

#include <initializer_list>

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

Decision decide(const QUrl &url, Source source, bool clickedLink, const QUrl &linkUnderPointer)
{
    const QString scheme = url.scheme();
    if (isWebAddress(url) || scheme == QLatin1String("javascript"))
        return Decision::Follow;
    // Our own failure page is loaded as data, the warm-up without a web
    // site as about:blank; frames of a page use all three.
    if (isOneOf(scheme, {"about", "data", "blob"}))
        return source == Source::Page ? Decision::Refuse : Decision::Follow;
    if (scheme.isEmpty()
        || isOneOf(scheme,
                   {"file", "qrc", "chrome", "chrome-error", "chrome-untrusted", "devtools",
                    "view-source", "filesystem", "ftp", "ws", "wss"})) {
        return Decision::Refuse;
    }
    // Typed, reloaded, submitted or from history: not a link being followed.
    if (!clickedLink)
        return Decision::Refuse;
    // The engine asks only after a click, but a click may also run a script
    // or follow a link that redirects (a redirect after a click still comes
    // as a clicked link). Only the address of the link under the reader's
    // pointer is offered.
    if (url.toString(QUrl::FullyEncoded) != linkUnderPointer.toString(QUrl::FullyEncoded))
        return Decision::Refuse;
    // Handed over only for the schemes known to lead to a program the reader
    // expects. On Windows a registered handler may run whatever its address
    // says (ms-msdt:, search-ms:).
    if (!isOneOf(scheme, {"mailto"}))
        return Decision::RefuseOtherProgram;
    return Decision::OfferHandOver;
}

} // namespace NavigationPolicy
