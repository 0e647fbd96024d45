#pragma once

#include <QString>

class QUrl;

// The page shown in place of a chapter that could not be loaded: says so in
// Russian, for which address and why, with a link that tries it again.
namespace FailurePage {

// Where a load error comes from, as the engine reports it: a copy of
// QWebEngineLoadingInfo::ErrorDomain that keeps this library on Qt Core.
enum class ErrorDomain {
    None,
    Internal,
    Connection,
    Certificate,
    Http,
    Ftp,
    Dns,
    HttpStatusCode,
};

// Why a load failed, in Russian: code is the HTTP status or Chromium's
// network error code.
QString reason(ErrorDomain domain, int code);
// For a load given up on too many redirects that came back to an address.
QString redirectLoopReason();

// The engine shows a page given as text only up to 2 MB (sent as a data:
// address, in base64). The page stays well below whatever the address: it
// shows the address cut short, and links to it whole only when it fits.
constexpr int maxShownAddressLength = 300;
constexpr int maxRetryAddressLength = 1024 * 1024;
constexpr int maxReasonLength = 1000;

// The colours the page is drawn in, as CSS colours ("#rrggbb"), so that it
// follows the desktop's light or dark theme; empty ones are left to the
// engine (black on white, blue links).
struct Colours
{
    QString text;
    QString background;
    QString link;
};

QString html(const QUrl &url, const QString &reason, const Colours &colours = {});

} // namespace FailurePage
