#include "webengine/ChapterPage.h"

#include "webengine/ExternalLinkPrompt.h"
#include "webengine/FailurePage.h"
#include "webengine/NavigationPolicy.h"

#include <QCoreApplication>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

// Chromium's code for a load that was cancelled, e.g. replaced by a newer one.
constexpr int abortedErrorCode = -3;

// Qt WebEngine asks about leaving a page with a beforeunload handler through
// javaScriptConfirm, with this text of its own.
bool isLeavePageQuestion(const QString &message)
{
    return message
        == QCoreApplication::translate(
            "QWebEnginePage",
            "Are you sure you want to leave this page? Changes that you made may not be saved.");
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

ChapterPage::ChapterPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
    applySettings();
    refuseRequestsFromPages();

    // The engine has no overall timeout: a server that accepts and never
    // answers would leave the load running for ever.
    m_stallTimer.setSingleShot(true);
    m_stallTimer.setInterval(defaultStallTimeoutMs);
    connect(&m_stallTimer, &QTimer::timeout, this, &ChapterPage::onStalled);
    connect(this, &QWebEnginePage::loadProgress, this, [this] {
        if (m_stallTimer.isActive())
            m_stallTimer.start();
    });
    connect(this, &QWebEnginePage::loadingChanged, this, &ChapterPage::onLoadingChanged);
    connect(this, &QWebEnginePage::linkHovered, this,
            [this](const QString &link) { m_hoveredLink = QUrl(link); });
    connect(this, &QWebEnginePage::renderProcessTerminated, this,
            &ChapterPage::onRenderProcessTerminated);
    // Downloads belong to the profile, which every page shares; each page
    // cancels what comes, and speaks up when its own chapter was one.
    connect(profile, &QWebEngineProfile::downloadRequested, this,
            &ChapterPage::onDownloadRequested);
}

void ChapterPage::applySettings()
{
    QWebEngineSettings *page = settings();
    // Failed loads get our own page in Russian instead of the engine's.
    page->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    // The engine's default, ISO-8859-1, garbles an undeclared UTF-8 page; its
    // detector still recognises undeclared windows-1251.
    page->setDefaultTextEncoding(QStringLiteral("utf-8"));
    // window.open only in answer to a click (the engine then allows one).
    page->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    // Said explicitly: acceptNavigationRequest is asked about another
    // program's address only after a click in the page; a script that runs
    // on its own never gets that far.
    page->setUnknownUrlSchemePolicy(QWebEngineSettings::AllowUnknownUrlSchemesFromUserInteraction);
}

void ChapterPage::refuseRequestsFromPages()
{
    // Location, notifications, camera, microphone, screen, mouse lock: a
    // chapter needs none, and an unanswered request would wait for ever.
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl &origin, Feature feature) {
                setFeaturePermission(origin, feature, PermissionDeniedByUser);
            });
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
            [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
            [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::fullScreenRequested, this,
            [](QWebEngineFullScreenRequest request) { request.reject(); });
}

void ChapterPage::loadChapter(const QUrl &url)
{
    if (!url.isValid() || url.isRelative()) {
        // The engine would show an empty page and call it a success.
        showFailure(url, tr("адрес страницы недопустим"));
        return;
    }
    load(url);
}

void ChapterPage::warmUp()
{
    if (!url().isEmpty())
        return;
    m_forgetWarmUp = true;
    load(QUrl(QStringLiteral("about:blank")));
}

QWebEnginePage *ChapterPage::createWindow(WebWindowType)
{
    // A link that asks for a new window opens here: the reader has one view.
    return this;
}

bool ChapterPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool)
{
    switch (NavigationPolicy::decide(url, type == NavigationTypeLinkClicked, m_hoveredLink)) {
    case NavigationPolicy::Decision::Follow:
        return true;
    case NavigationPolicy::Decision::Refuse:
        return false;
    case NavigationPolicy::Decision::OfferHandOver:
        // The engine would start the other program itself when this returns
        // true; instead the reader is asked first, once this call is over.
        QMetaObject::invokeMethod(
            this, [this, url] { ExternalLinkPrompt::offer(QWebEngineView::forPage(this), url); },
            Qt::QueuedConnection);
        return false;
    }
    return false;
}

// Page scripts get no box: an alert is dropped, a confirm or prompt answered
// "cancel". Leaving the page is always allowed, so a beforeunload handler
// never keeps the chapter the reader chose from loading. Nothing of what the
// page says is logged.
void ChapterPage::javaScriptAlert(const QUrl &, const QString &) {}

bool ChapterPage::javaScriptConfirm(const QUrl &, const QString &message)
{
    return isLeavePageQuestion(message);
}

bool ChapterPage::javaScriptPrompt(const QUrl &, const QString &, const QString &, QString *)
{
    return false;
}

QStringList ChapterPage::chooseFiles(FileSelectionMode, const QStringList &, const QStringList &)
{
    // A chapter page gets no file of the reader's: no file dialog opens.
    return {};
}

void ChapterPage::showFailure(const QUrl &url, const QString &reason)
{
    setHtml(FailurePage::html(url, reason, m_failureColours), url);
}

void ChapterPage::onLoadingChanged(const QWebEngineLoadingInfo &info)
{
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        ++m_loadGeneration;
        m_loadingUrl = info.url();
        if (NavigationPolicy::isWebAddress(info.url()))
            m_chapterUrl = info.url();
        m_stallTimer.start();
        break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        m_stallTimer.stop();
        onLoadFailed(info);
        break;
    default:
        m_stallTimer.stop();
        // Once a chapter has replaced the warm-up document, Back must not
        // lead to it.
        if (m_forgetWarmUp && info.url() != QUrl(QStringLiteral("about:blank"))) {
            m_forgetWarmUp = false;
            history()->clear();
        }
        break;
    }
}

void ChapterPage::onStalled()
{
    const QUrl url = m_loadingUrl;
    triggerAction(QWebEnginePage::Stop);
    showFailure(url, tr("сервер книги не отвечает"));
}

void ChapterPage::onLoadFailed(const QWebEngineLoadingInfo &info)
{
    if (info.isErrorPage())
        return;
    if (info.errorDomain() == QWebEngineLoadingInfo::ConnectionErrorDomain
        && info.errorCode() == abortedErrorCode) {
        return;
    }

    const QUrl url = info.url();
    const QString reason =
        FailurePage::reason(errorDomain(info), info.errorCode(), info.errorString());
    if (info.errorDomain() != QWebEngineLoadingInfo::HttpStatusCodeDomain) {
        showFailure(url, reason);
        return;
    }
    // An HTTP error that came with the site's own page shows that page; an
    // empty answer gets ours. The check runs apart from the page's scripts.
    const quint64 generation = m_loadGeneration;
    runJavaScript(QStringLiteral("document.body ? document.body.innerText.trim().length"
                                 " + document.body.children.length : 0"),
                  QWebEngineScript::ApplicationWorld,
                  [this, generation, url, reason](const QVariant &content) {
                      // No value comes when the page goes away first.
                      if (!content.isValid())
                          return;
                      if (generation == m_loadGeneration && content.toInt() == 0)
                          showFailure(url, reason);
                  });
}

void ChapterPage::onDownloadRequested(QWebEngineDownloadRequest *download)
{
    // Nothing is ever saved. Cancelling says so to the engine at once rather
    // than leaving it to notice that nobody accepted.
    if (download->state() == QWebEngineDownloadRequest::DownloadRequested)
        download->cancel();
    if (download->page() != this || download->isSavePageDownload())
        return;
    // The chapter itself came as a file: say so instead of leaving the
    // previous page on screen.
    if (download->url() == m_loadingUrl)
        showFailure(download->url(), tr("сервер книги прислал файл вместо страницы; "
                                        "читалка файлов не сохраняет"));
}

void ChapterPage::onRenderProcessTerminated(RenderProcessTerminationStatus, int)
{
    // The page's process is gone (crashed or killed); the page object lives
    // on and starts a new process for the next thing it shows. Destroying the
    // view afterwards was safe in every way we tried (see the reader's
    // impatience tests), so the page is kept rather than replaced.
    m_stallTimer.stop();
    const QUrl address = m_chapterUrl;
    // Shown once the engine has finished telling about the death.
    QMetaObject::invokeMethod(
        this,
        [this, address] {
            showFailure(address, tr("страница перестала работать: её процесс завершился"));
        },
        Qt::QueuedConnection);
}
