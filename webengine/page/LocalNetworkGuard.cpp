#include "webengine/page/LocalNetworkGuard.h"

#include "webengine/rules/RequestPolicy.h"

#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInfo>

namespace {

LocalNetworkGuard *guardOf(QWebEngineProfile *profile)
{
    return profile ? profile->findChild<LocalNetworkGuard *>(QString(), Qt::FindDirectChildrenOnly)
                   : nullptr;
}

} // namespace

LocalNetworkGuard::LocalNetworkGuard(QWebEngineProfile *profile)
    : QWebEngineUrlRequestInterceptor(profile)
{
}

void LocalNetworkGuard::install(QWebEngineProfile *profile)
{
    if (!profile || guardOf(profile))
        return;
    // Qt 6 asks it on the main thread, before each request goes out and
    // again for each redirect.
    profile->setUrlRequestInterceptor(new LocalNetworkGuard(profile));
}

void LocalNetworkGuard::setBookSite(QWebEngineProfile *profile, const QUrl &address)
{
    if (LocalNetworkGuard *guard = guardOf(profile))
        guard->m_bookSite = address;
}

void LocalNetworkGuard::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    const QUrl url = info.requestUrl();
    const bool webSocket = info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeWebSocket
        || url.scheme() == QLatin1String("ws") || url.scheme() == QLatin1String("wss");
    const auto kind =
        webSocket ? RequestPolicy::RequestKind::WebSocket : RequestPolicy::RequestKind::Other;
    if (RequestPolicy::decide(url, kind, m_bookSite) == RequestPolicy::Decision::Allow)
        return;
    info.block(true);
    Q_EMIT refused(url);
}
