#include "webengine/FailurePage.h"

#include <QCoreApplication>
#include <QUrl>

namespace FailurePage {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("FailurePage", text);
}

// Chromium's network error codes that a reader can meet on a plain web site.
QString connectionReason(int code)
{
    switch (code) {
    case -102: // ERR_CONNECTION_REFUSED
        return tr("сервер книги отказал в соединении (возможно, он не запущен)");
    case -105: // ERR_NAME_NOT_RESOLVED
    case -137: // ERR_NAME_RESOLUTION_FAILED
        return tr("сервер книги не найден: такого имени в сети нет");
    case -7:   // ERR_TIMED_OUT
    case -118: // ERR_CONNECTION_TIMED_OUT
        return tr("сервер книги не ответил вовремя");
    case -100: // ERR_CONNECTION_CLOSED
    case -101: // ERR_CONNECTION_RESET
    case -103: // ERR_CONNECTION_ABORTED
    case -324: // ERR_EMPTY_RESPONSE
        return tr("соединение с сервером книги прервалось");
    case -106: // ERR_INTERNET_DISCONNECTED
        return tr("нет подключения к сети");
    case -109: // ERR_ADDRESS_UNREACHABLE
    case -104: // ERR_CONNECTION_FAILED
        return tr("сервер книги недоступен");
    case -310: // ERR_TOO_MANY_REDIRECTS
        return tr("сервер книги перенаправляет по кругу");
    case -311: // ERR_UNSAFE_REDIRECT
        return tr("сервер книги перенаправил на недопустимый адрес");
    case -355: // ERR_INCOMPLETE_CHUNKED_ENCODING
    case -320: // ERR_INVALID_RESPONSE
    case -321: // ERR_INVALID_CHUNKED_ENCODING
    case -354: // ERR_CONTENT_LENGTH_MISMATCH
    case -370: // ERR_INVALID_HTTP_RESPONSE
        return tr("сервер книги прислал испорченный ответ");
    default:
        return QString();
    }
}

} // namespace

QString reason(ErrorDomain domain, int code, const QString &errorString)
{
    switch (domain) {
    case ErrorDomain::HttpStatusCode:
        return tr("сервер книги ответил ошибкой HTTP %1").arg(code);
    case ErrorDomain::Connection:
    case ErrorDomain::Http:
    case ErrorDomain::Dns: {
        const QString known = connectionReason(code);
        if (!known.isEmpty())
            return known;
        break;
    }
    default:
        break;
    }
    return tr("ошибка загрузки %1 (%2)").arg(code).arg(errorString);
}

namespace {

// CSS for the colours that are given (colour names of the reader's own).
QString colourRules(const Colours &colours)
{
    QString rules;
    if (!colours.text.isEmpty() || !colours.background.isEmpty()) {
        rules += QStringLiteral("html,body{");
        if (!colours.text.isEmpty())
            rules += QStringLiteral("color:%1;").arg(colours.text);
        if (!colours.background.isEmpty())
            rules += QStringLiteral("background:%1;").arg(colours.background);
        rules += QLatin1Char('}');
    }
    if (!colours.link.isEmpty())
        rules += QStringLiteral("a,a:visited{color:%1}").arg(colours.link);
    return rules;
}

} // namespace

QString html(const QUrl &url, const QString &reason, const Colours &colours)
{
    const QString address = url.toDisplayString().toHtmlEscaped();
    const QString href = QString::fromUtf8(url.toEncoded()).toHtmlEscaped();
    return QStringLiteral(
               "<!DOCTYPE html><html lang=\"ru\"><head><meta charset=\"utf-8\">"
               "<title>Глава не загружена</title>"
               "<style>body{font-family:sans-serif;margin:2em;line-height:1.4}"
               "code{word-break:break-all}%4</style></head><body>"
               "<h1>Не удалось загрузить главу</h1>"
               "<p>Адрес: <code id=\"address\">%1</code></p>"
               "<p>Причина: <span id=\"reason\">%2</span>.</p>"
               "<p><a id=\"retry\" href=\"%3\">Попробовать снова</a></p>"
               "</body></html>")
        .arg(address, reason.toHtmlEscaped(), href, colourRules(colours));
}

} // namespace FailurePage
