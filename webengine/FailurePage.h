#pragma once

#include <QString>

class QUrl;
class QWebEngineLoadingInfo;

// The page shown in place of a chapter that could not be loaded: says so in
// Russian, for which address and why, with a link that tries it again.
namespace FailurePage {

QString reason(const QWebEngineLoadingInfo &info);
QString html(const QUrl &url, const QString &reason);

} // namespace FailurePage
