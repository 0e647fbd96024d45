#include "webengine/FailurePage.h"

#include <QUrl>
#include <QWebEngineLoadingInfo>

namespace FailurePage {

QString reason(const QWebEngineLoadingInfo &info)
{
    return info.errorString();
}

QString html(const QUrl &url, const QString &reason)
{
    const QString address = url.toDisplayString().toHtmlEscaped();
    const QString href = QString::fromUtf8(url.toEncoded()).toHtmlEscaped();
    return QStringLiteral(
               "<!DOCTYPE html><html lang=\"ru\"><head><meta charset=\"utf-8\">"
               "<title>Глава не загружена</title></head><body>"
               "<h1>Не удалось загрузить главу</h1>"
               "<p>Адрес: <code>%1</code></p><p>Причина: %2</p>"
               "<p><a id=\"retry\" href=\"%3\">Попробовать снова</a></p>"
               "</body></html>")
        .arg(address, reason.toHtmlEscaped(), href);
}

} // namespace FailurePage
