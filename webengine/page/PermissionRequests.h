#pragma once

// The permission requests a page makes (location, notifications, camera,
// microphone, screen, mouse lock), in the one place that knows how the
// engine's Qt version reports them: Qt 6.8 brought QWebEnginePermission and
// deprecated the request signal with a feature code that came before it.

#include <QtGlobal>
#include <QWebEnginePage>

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
#include <QWebEnginePermission>
#endif

#include <utility>

namespace PermissionRequests {

// Calls `asked` for each request that reaches `page`, while `context` lives;
// the request is still open then. The reader's page refuses every one.
template<typename Callback>
QMetaObject::Connection watch(QWebEnginePage *page, QObject *context, Callback asked)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    return QObject::connect(page, &QWebEnginePage::permissionRequested, context,
                            [asked = std::move(asked)](QWebEnginePermission) { asked(); });
#else
    return QObject::connect(
        page, &QWebEnginePage::featurePermissionRequested, context,
        [asked = std::move(asked)](const QUrl &, QWebEnginePage::Feature) { asked(); });
#endif
}

// Refuses every request that reaches `page`, as a reader would who said no:
// a request left unanswered would wait for ever.
inline QMetaObject::Connection refuseAll(QWebEnginePage *page)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    return QObject::connect(page, &QWebEnginePage::permissionRequested, page,
                            [](QWebEnginePermission permission) { permission.deny(); });
#else
    return QObject::connect(page, &QWebEnginePage::featurePermissionRequested, page,
                            [page](const QUrl &origin, QWebEnginePage::Feature feature) {
                                page->setFeaturePermission(origin, feature,
                                                           QWebEnginePage::PermissionDeniedByUser);
                            });
#endif
}

} // namespace PermissionRequests
