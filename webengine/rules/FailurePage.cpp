#include "webengine/rules/FailurePage.h"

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
        return tr("сервер книги перенаправляет слишком много раз подряд");
    case -311: // ERR_UNSAFE_REDIRECT
    case -303: // ERR_INVALID_REDIRECT
        return tr("сервер книги перенаправил на недопустимый адрес");
    case -300: // ERR_INVALID_URL
        return tr("адрес страницы недопустим");
    case -355: // ERR_INCOMPLETE_CHUNKED_ENCODING
    case -320: // ERR_INVALID_RESPONSE
    case -321: // ERR_INVALID_CHUNKED_ENCODING
    case -354: // ERR_CONTENT_LENGTH_MISMATCH
    case -370: // ERR_INVALID_HTTP_RESPONSE
        return tr("сервер книги прислал испорченный ответ");
    case -330: // ERR_CONTENT_DECODING_FAILED
    case -371: // ERR_CONTENT_DECODING_INIT_FAILED
        return tr("сервер книги прислал испорченный сжатый ответ");
    case -325: // ERR_RESPONSE_HEADERS_TOO_BIG
        return tr("сервер книги прислал слишком большой заголовок ответа");
    case -8: // ERR_FILE_TOO_BIG
        return tr("сервер книги прислал слишком большой ответ");
    case -323: // ERR_UNEXPECTED_PROXY_AUTH
    case -127: // ERR_PROXY_AUTH_REQUESTED
    case -115: // ERR_PROXY_AUTH_UNSUPPORTED
        return tr("прокси-сервер просит войти под именем и паролем, а читалка этого не делает");
    case -107: // ERR_SSL_PROTOCOL_ERROR
    case -113: // ERR_SSL_VERSION_OR_CIPHER_MISMATCH
        return tr("не удалось установить защищённое соединение с сервером");
    default:
        return QString();
    }
}

// Chromium's certificate error codes (-200 to -299).
QString certificateReason(int code)
{
    switch (code) {
    case -200: // ERR_CERT_COMMON_NAME_INVALID
        return tr("сертификат защищённого соединения выдан другому сайту");
    case -201: // ERR_CERT_DATE_INVALID
        return tr("сертификат защищённого соединения просрочен или ещё не действует");
    case -202: // ERR_CERT_AUTHORITY_INVALID
        return tr("сертификат защищённого соединения выдан неизвестно кем");
    case -206: // ERR_CERT_REVOKED
        return tr("сертификат защищённого соединения отозван");
    default:
        return tr("сертификат защищённого соединения не прошёл проверку");
    }
}

// Statuses that say more than "an HTTP error".
QString statusReason(int status)
{
    switch (status) {
    case 401:
        return tr("сайт просит войти под именем и паролем, а читалка этого не делает");
    case 407:
        return tr("прокси-сервер просит войти под именем и паролем, а читалка этого не делает");
    case 414:
    case 431:
        return tr("адрес слишком длинный: сервер книги его не принял (HTTP %1)").arg(status);
    default:
        return tr("сервер книги ответил ошибкой HTTP %1").arg(status);
    }
}

} // namespace

QString reason(ErrorDomain domain, int code)
{
    // The reader's own request guard refused it: Qt 6.4 reports that as
    // ERR_BLOCKED_BY_CLIENT, Qt 6.8 as ERR_ACCESS_DENIED (which a web
    // address meets no other way).
    if ((code == -20 || code == -10) && domain != ErrorDomain::HttpStatusCode)
        return tr("читалка не открывает адреса этого компьютера и его локальной сети");
    switch (domain) {
    case ErrorDomain::HttpStatusCode:
        return statusReason(code);
    case ErrorDomain::Certificate:
        return certificateReason(code);
    case ErrorDomain::Connection:
    case ErrorDomain::Http:
    case ErrorDomain::Dns: {
        if (code <= -200 && code > -300)
            return certificateReason(code);
        const QString known = connectionReason(code);
        if (!known.isEmpty())
            return known;
        break;
    }
    default:
        break;
    }
    // The engine's own name for the error means nothing to a reader; its
    // number helps whoever they ask.
    return tr("страницу не удалось загрузить (ошибка %1)").arg(code);
}

QString redirectLoopReason()
{
    return tr("сервер книги перенаправляет по кругу");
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
    QString address = url.toDisplayString();
    // QUrl keeps nothing of an address it could not take (a bad host name).
    if (address.isEmpty())
        address = tr("неизвестен: адрес недопустим");
    if (address.size() > maxShownAddressLength)
        address = address.left(maxShownAddressLength) + QChar(0x2026);
    const QByteArray encoded = url.toEncoded();
    const QString retry = encoded.size() <= maxRetryAddressLength
        ? QStringLiteral("<a id=\"retry\" href=\"%1\">Попробовать снова</a>")
              .arg(QString::fromUtf8(encoded).toHtmlEscaped())
        : QStringLiteral("Адрес слишком длинный, чтобы загрузить его отсюда снова.");
    return QStringLiteral("<!DOCTYPE html><html lang=\"ru\"><head><meta charset=\"utf-8\">"
                          "<title>Глава не загружена</title>"
                          "<style>body{font-family:sans-serif;margin:2em;line-height:1.4;"
                          "overflow-wrap:anywhere}"
                          "code{word-break:break-all}%4</style></head><body>"
                          "<h1>Не удалось загрузить главу</h1>"
                          "<p>Адрес: <code id=\"address\">%1</code></p>"
                          "<p>Причина: <span id=\"reason\">%2</span>.</p>"
                          "<p>%3</p>"
                          "</body></html>")
        .arg(address.toHtmlEscaped(), reason.left(maxReasonLength).toHtmlEscaped(), retry,
             colourRules(colours));
}

} // namespace FailurePage
