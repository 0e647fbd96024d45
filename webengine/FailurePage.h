#pragma once

#include <QString>

class QUrl;

// The page shown in place of a chapter that could not be loaded: says so in
// Russian, for which address and why, with a link that tries it again.
namespace FailurePage {

// Where a load error comes from, as the engine reports it
// (QWebEngineLoadingInfo::ErrorDomain).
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
// network error code, errorString the engine's own text for it.
QString reason(ErrorDomain domain, int code, const QString &errorString);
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
