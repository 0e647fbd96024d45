#include "webengine/page/LoadRecord.h"

#include "webengine/rules/FailurePage.h"
#include "webengine/rules/NavigationPolicy.h"

#include <QCoreApplication>
#include <QWebEngineLoadingInfo>

namespace {

constexpr int tooManyRedirectsErrorCode = -310;

QString tr(const char *text)
{
    return QCoreApplication::translate("LoadRecord", text);
}

FailurePage::ErrorDomain errorDomain(const QWebEngineLoadingInfo &info)
{
    using Domain = FailurePage::ErrorDomain;
    switch (info.errorDomain()) {
    case QWebEngineLoadingInfo::NoErrorDomain:
        return Domain::None;
    case QWebEngineLoadingInfo::InternalErrorDomain:
        return Domain::Internal;
    case QWebEngineLoadingInfo::ConnectionErrorDomain:
        return Domain::Connection;
    case QWebEngineLoadingInfo::CertificateErrorDomain:
        return Domain::Certificate;
    case QWebEngineLoadingInfo::HttpErrorDomain:
        return Domain::Http;
    case QWebEngineLoadingInfo::FtpErrorDomain:
        return Domain::Ftp;
    case QWebEngineLoadingInfo::DnsErrorDomain:
        return Domain::Dns;
    case QWebEngineLoadingInfo::HttpStatusCodeDomain:
        return Domain::HttpStatusCode;
    }
    return Domain::Internal;
}

} // namespace

bool LoadRecord::cameBack() const
{
    for (qsizetype i = 1; i < redirectChain.size(); ++i) {
        if (redirectChain.indexOf(redirectChain.at(i)) < i)
            return true;
    }
    return false;
}

QString LoadRecord::failureReason(const QWebEngineLoadingInfo &info) const
{
    if (loginStatus)
        return FailurePage::reason(FailurePage::ErrorDomain::HttpStatusCode, *loginStatus);
    if (cameBack() && info.errorDomain() != QWebEngineLoadingInfo::HttpStatusCodeDomain
        && info.errorCode() == tooManyRedirectsErrorCode) {
        return FailurePage::redirectLoopReason();
    }
    return FailurePage::reason(errorDomain(info), info.errorCode());
}

QString LoadRecord::noPageReason(PageScripts::EndCheck found, const QUrl &endedAt) const
{
    if (found == PageScripts::EmptyDocument)
        return tr("сервер книги прислал пустую страницу");
    QUrl refused = refusedRedirect.value_or(QUrl());
    // The engine refuses some redirects itself; the load then ends there.
    if (refused.isEmpty() && !endedAt.isEmpty() && !NavigationPolicy::isWebAddress(endedAt))
        refused = endedAt;
    if (refused.isEmpty()) {
        return tr("сервер книги не прислал страницы: пустой ответ или перенаправление "
                  "на адрес, который читалка не открывает");
    }
    const QString scheme = refused.scheme().isEmpty() ? tr("без схемы") : refused.scheme() + u':';
    return tr("сервер книги перенаправил на адрес, который читалка не открывает (%1)").arg(scheme);
}
