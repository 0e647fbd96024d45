#include "webengine/page/ChapterPage.h"

#include "webengine/page/PermissionRequests.h"
#include "webengine/rules/FailurePage.h"
#include "webengine/rules/NavigationPolicy.h"
#include "webengine/view/ExternalLinkPrompt.h"
#include "webengine/view/ReaderInputWatch.h"

#include <QAuthenticator>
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

#include <algorithm>
#include <utility>

namespace {

// The engine's own documents, which a page may make for its frames.
bool isEngineDocument(const QUrl &url)
{
    const QString scheme = url.scheme();
    return scheme == QLatin1String("about") || scheme == QLatin1String("blob")
        || scheme == QLatin1String("data");
}

// Chromium's code for a load that was cancelled, e.g. replaced by a newer one.
constexpr int abortedErrorCode = -3;
constexpr int tooManyRedirectsErrorCode = -310;

// What the check at the end of a load finds in the page.
constexpr int earlierDocument = 1;
constexpr int emptyDocument = 2;

// What the guard asks the page while nothing waits on the load's document.
const QString livenessProbe = QStringLiteral("1");

// Marks the document in the page as the one before load `mark`: any other
// document answering later came with that load or a later one.
QString markEarlierDocument(quint64 mark)
{
    return QStringLiteral("window.__varnelikEarlierThan = %1; 0").arg(mark);
}

// Asked while load `mark` has shown nothing yet: [0] from the earlier
// document, else [1, whether something readable shows, the document's size].
QString loadProbe(quint64 mark)
{
    return QStringLiteral(
               "(function(){"
               "if (window.__varnelikEarlierThan === %1) return [0];"
               "var d = document, b = d.body, shown = false;"
               "if (b) {"
               " shown = !!b.querySelector('img,svg,canvas,video,iframe,object,embed,input,"
               "textarea,select,button');"
               " var w = d.createTreeWalker(b, NodeFilter.SHOW_TEXT), n;"
               " while (!shown && (n = w.nextNode()))"
               "  shown = /\\S/.test(n.data) && !/^(SCRIPT|STYLE|NOSCRIPT|TEMPLATE)$/.test(n.parentNode.nodeName);"
               "}"
               "return [1, shown ? 1 : 0, d.documentElement ? d.documentElement.outerHTML.length : 0];"
               "})()")
        .arg(mark);
}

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
    , m_guard(new PageProcessGuard(this))
{
    applySettings();
    refuseRequestsFromPages();
    m_clock.start();

    // The engine has no overall timeout: a server that accepts and never
    // answers would leave the load running for ever. Anything that arrives
    // or shows starts the count again.
    m_stallTimer.setSingleShot(true);
    m_stallTimer.setInterval(defaultStallTimeoutMs);
    connect(&m_stallTimer, &QTimer::timeout, this, &ChapterPage::onStalled);
    connect(this, &QWebEnginePage::loadProgress, this, [this] {
        if (m_stallTimer.isActive())
            m_stallTimer.start();
    });
    connect(this, &QWebEnginePage::loadingChanged, this, &ChapterPage::onLoadingChanged);
    connect(m_guard, &PageProcessGuard::answered, this, &ChapterPage::onProbeAnswered);
    connect(m_guard, &PageProcessGuard::processEnded, this, &ChapterPage::onProcessEnded);
    // No login: the engine would otherwise try again and again with empty
    // credentials.
    connect(this, &QWebEnginePage::authenticationRequired, this,
            [this](const QUrl &, QAuthenticator *authenticator) {
                onAuthenticationRequired(401, authenticator);
            });
    connect(this, &QWebEnginePage::proxyAuthenticationRequired, this,
            [this](const QUrl &, QAuthenticator *authenticator, const QString &) {
                onAuthenticationRequired(407, authenticator);
            });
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
    // No local or session storage: nothing a page stores stays with the
    // reader (see WebEngineBackend for the rest of site storage).
    page->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    // window.open only in answer to a click (the engine then allows one).
    page->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    // Said explicitly: acceptNavigationRequest is asked about another
    // program's address only after a click in the page; a script that runs
    // on its own never gets that far.
    page->setUnknownUrlSchemePolicy(QWebEngineSettings::AllowUnknownUrlSchemesFromUserInteraction);
    // The reader shows no page icons: the engine would ask every site for
    // one, a request that competes with the chapter's own on its first load.
    page->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    page->setAttribute(QWebEngineSettings::TouchIconsEnabled, false);
    // A chapter is text and pictures. What it does not need stays off, said
    // here rather than left to defaults that differ between Qt versions and
    // graphics set-ups: WebGL and the accelerated canvas hand page data to
    // the graphics driver (today they are off only because the engine draws
    // in software); plugins and the PDF viewer are code a chapter never runs.
    page->setAttribute(QWebEngineSettings::WebGLEnabled, false);
    page->setAttribute(QWebEngineSettings::Accelerated2dCanvasEnabled, false);
    page->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    page->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    // WebRTC may offer the page only the interface that reaches the public
    // network, never the reader's local addresses.
    page->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
    // Local documents (none is ever shown) may reach neither the network
    // nor the reader's files.
    page->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    page->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
}

void ChapterPage::refuseRequestsFromPages()
{
    // Location, notifications, camera, microphone, screen, mouse lock: a
    // chapter needs none, and an unanswered request would wait for ever.
    PermissionRequests::refuseAll(this);
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
            [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
            [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::fullScreenRequested, this,
            [](QWebEngineFullScreenRequest request) { request.reject(); });
}

void ChapterPage::loadChapter(const QUrl &url)
{
    watchReaderInput();
    // The reader asked for this chapter: whatever a page did by itself
    // before starts afresh.
    m_pageLoadTimes.clear();
    m_redirectTimes.clear();
    m_refusePageLoads = false;
    if (!url.isValid() || url.isRelative()) {
        // The engine would show an empty page and call it a success.
        showFailure(url, tr("адрес страницы недопустим"));
        return;
    }
    // The chapter replaces any failure page still to come.
    m_failurePageLoad = FailurePageLoad::None;
    m_nextFailure = {};
    m_failureAskedAgain = false;
    // The chapter waits on the page shown now to let go: it is no longer
    // wanted, and must answer at once.
    m_loading = true;
    m_loadingUrl = url;
    m_guard->watch(livenessProbe, PageProcessGuard::Patience::PageLeft);
    startChapterLoad(url);
}

void ChapterPage::startChapterLoad(const QUrl &url)
{
    // The document shown now is marked before the load is even asked for,
    // so that the mark cannot land in the chapter's own document.
    ++m_documentMark;
    runJavaScript(markEarlierDocument(m_documentMark), QWebEngineScript::ApplicationWorld);
    m_newLoadAsked = true;
    m_chapterLoadNext = true;
    load(url);
}

void ChapterPage::warmUp(const QUrl &site)
{
    if (!url().isEmpty())
        return;
    m_forgetWarmUp = true;
    m_warmUpLoadNext = true;
    if (!NavigationPolicy::isWebAddress(site)) {
        load(QUrl(QStringLiteral("about:blank")));
        return;
    }
    // A document of the chapters' own site, given here: the engine asks no
    // server for it (page icons are off) and keeps its render process for
    // the first chapter. It holds a heading and a line of Russian text, laid
    // out at once by its script (a page in a hidden view is otherwise never
    // laid out), so that the fonts a chapter needs are loaded. Nothing in it
    // shows or is read out.
    QUrl base = site;
    base.setPath(site.path() + QLatin1Char('/'));
    setHtml(QStringLiteral("<!DOCTYPE html><html lang=\"ru\"><head><meta charset=\"utf-8\"></head>"
                           "<body><div style=\"visibility:hidden\"><h1>Глава первая</h1>"
                           "<p>Форма, кнопка, событие.</p></div>"
                           "<script>document.body.offsetHeight</script></body></html>"),
            base);
}

void ChapterPage::watchReaderInput()
{
    QWebEngineView *view = QWebEngineView::forPage(this);
    if (m_watchingInput || !view)
        return;
    m_watchingInput = true;
    connect(new ReaderInputWatch(view), &ReaderInputWatch::readerActed, this, [this] {
        m_pageLoadTimes.clear();
        m_redirectTimes.clear();
        m_refusePageLoads = false;
        m_lastReaderInput = m_clock.elapsed();
    });
}

QWebEnginePage *ChapterPage::createWindow(WebWindowType)
{
    // A link that asks for a new window opens here: the reader has one view.
    return this;
}

bool ChapterPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    // The history is the reader's: a step the page takes by itself (back,
    // forward, history.go) is refused, and the chapter stays. Alt+Left,
    // Alt+Right, the mouse's buttons and a click on the page just now are
    // the reader's. (No step leads to the reader's own documents: see
    // NavigationPolicy.)
    if (isMainFrame && type == NavigationTypeBackForward && !readerJustActed())
        return false;
    if (isMainFrame && type != NavigationTypeTyped) {
        // A reload, a script leading elsewhere, a form or history that the
        // page starts by itself.
        const bool counted = type == NavigationTypeReload || type == NavigationTypeOther
            || type == NavigationTypeFormSubmitted || type == NavigationTypeBackForward;
        if (counted)
            m_navigationCounted = true;
        // A server's redirect comes as Redirect, and so does a reload or a
        // refresh while the page loads: those count against a limit above
        // the engine's own for one load's redirects.
        const bool redirect = type == NavigationTypeRedirect;
        if (m_refusePageLoads
            || (counted && isPageLoopingLoads(m_pageLoadTimes, pageLoadLimit, longPageLoadLimit))
            || (redirect && isPageLoopingLoads(m_redirectTimes, redirectLimit))) {
            refusePageLoads(url);
            return false;
        }
    }
    // The engine asks again for each redirect of a load in progress. (A
    // script of the page leading elsewhere meanwhile is taken for one too:
    // the check at the end of the load then finds the page there.)
    const bool isRedirect = isMainFrame && m_loading && !m_redirectChain.isEmpty()
        && url != m_hoveredLink;
    if (isRedirect) {
        if (m_redirectChain.contains(url))
            m_redirectLoop = true;
        m_redirectChain.append(url);
    }
    using Source = NavigationPolicy::Source;
    const Source source = !isMainFrame             ? Source::PageFrame
        : type == NavigationTypeTyped ? Source::Reader
                                      : Source::Page;
    const NavigationPolicy::Decision decision
        = NavigationPolicy::decide(url, source, type == NavigationTypeLinkClicked, m_hoveredLink);
    if (decision == NavigationPolicy::Decision::Follow)
        return true;
    // A redirect that is not followed is neither handed over nor told of
    // here: the load's end tells of it.
    if (isRedirect) {
        m_refusedRedirect = url;
        return false;
    }
    switch (decision) {
    case NavigationPolicy::Decision::Follow:
    case NavigationPolicy::Decision::Refuse:
        return false;
    case NavigationPolicy::Decision::RefuseOtherProgram:
        QMetaObject::invokeMethod(
            this,
            [this, url] {
                showFailure(url, tr("читалка не передаёт другим программам адреса вида %1")
                                     .arg(url.scheme() + u':'));
            },
            Qt::QueuedConnection);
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

void ChapterPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int,
                                           const QString &)
{
    // What a page writes to its console is the page's affair: the engine
    // would print it on the reader's standard error, control characters and
    // floods included.
}

void ChapterPage::showFailure(const QUrl &url, const QString &reason)
{
    // Whatever was still to be said about an earlier load is void.
    ++m_loadGeneration;
    m_newLoadAsked = true;
    // A failure page given while another is still on its way would leave
    // the view at its data: address: it follows once that one is shown.
    if (m_failurePageLoad != FailurePageLoad::None) {
        m_nextFailure = {url, reason};
        return;
    }
    m_failurePageLoad = FailurePageLoad::Asked;
    m_failureShown = {url, reason};
    setHtml(FailurePage::html(url, reason, m_failureColours), url);
}

void ChapterPage::onLoadStarted(const QWebEngineLoadingInfo &info)
{
    const bool ours = m_newLoadAsked;
    const bool counted = m_navigationCounted;
    m_navigationCounted = false;
    m_newLoadAsked = false;
    if (ours && m_failurePageLoad == FailurePageLoad::Asked)
        m_failurePageLoad = FailurePageLoad::Loading;
    m_loadIsChapter = m_chapterLoadNext;
    m_chapterLoadNext = false;
    m_loadIsWarmUp = m_warmUpLoadNext;
    m_warmUpLoadNext = false;
    ++m_loadGeneration;
    m_loading = true;
    m_loadShown = false;
    m_loadSize = -1;
    m_loginStatus = 0;
    m_redirectLoop = false;
    m_refusedRedirect.clear();
    m_loadingUrl = info.url();
    m_redirectChain = {info.url()};
    if (NavigationPolicy::isWebAddress(info.url()))
        m_chapterUrl = info.url();
    // A refresh, or a load the engine started without asking first.
    // The engine does not ask about the page's own about: documents in the
    // whole view (NavigationPolicy would refuse them): the load's end tells.
    m_loadIsEngineDocument = !ours && !m_loadIsWarmUp && isEngineDocument(info.url());
    if (!ours && !counted && isPageLoopingLoads(m_pageLoadTimes, pageLoadLimit, longPageLoadLimit)) {
        refusePageLoads(info.url());
        return;
    }
    m_stallTimer.start();
    if (!m_loadIsChapter) {
        ++m_documentMark;
        runJavaScript(markEarlierDocument(m_documentMark), QWebEngineScript::ApplicationWorld);
    }
    m_loadMark = m_documentMark;
    // Until the new document shows something, the guard asks what has come;
    // until it is there, the chapter may still wait on the page before it.
    m_guard->watch(loadProbe(m_loadMark), m_loadIsChapter && m_guard->isWatching()
                                              ? m_guard->patience()
                                              : PageProcessGuard::Patience::PageBeingRead);
}

// Counts a load the page starts by itself; what a key or click starts at
// once is the reader's. True when there have been too many of late.
bool ChapterPage::isPageLoopingLoads(QList<qint64> &times, int limit, int longLimit)
{
    if (readerJustActed())
        return false;
    const qint64 now = m_clock.elapsed();
    times.append(now);
    const qint64 kept = longLimit > 0 ? longPageLoadWindowMs : pageLoadWindowMs;
    while (now - times.constFirst() > kept)
        times.removeFirst();
    const auto recent = std::count_if(times.cbegin(), times.cend(),
                                      [now](qint64 time) { return now - time <= pageLoadWindowMs; });
    return recent > limit || (longLimit > 0 && times.size() > longLimit);
}

bool ChapterPage::readerJustActed() const
{
    return m_lastReaderInput >= 0 && m_clock.elapsed() - m_lastReaderInput < readerInputGraceMs;
}

// The page has put a document of its own making in place of the chapter:
// the failure page says so, with the chapter to load again.
void ChapterPage::refuseEngineDocument(const QUrl &url)
{
    const QString scheme = url.scheme() + u':';
    showFailure(m_chapterUrl, tr("страница заменила себя документом не с сайта книги (%1)").arg(scheme));
}

// Until the reader acts, the page starts no load of its own.
void ChapterPage::refusePageLoads(const QUrl &url)
{
    if (m_refusePageLoads)
        return;
    m_refusePageLoads = true;
    QMetaObject::invokeMethod(
        this,
        [this, url] {
            triggerAction(QWebEnginePage::Stop);
            showFailure(url, tr("страница раз за разом загружает себя заново"));
        },
        Qt::QueuedConnection);
}

void ChapterPage::onLoadingChanged(const QWebEngineLoadingInfo &info)
{
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
        onLoadStarted(info);
        return;
    }
    // Only the end of our failure page's own load ends it: the load it
    // replaced may end after it was asked for.
    const bool failurePageEnded = m_failurePageLoad == FailurePageLoad::Loading;
    if (failurePageEnded) {
        m_failurePageLoad = FailurePageLoad::None;
        if (m_nextFailure.first.isValid() || !m_nextFailure.second.isEmpty()) {
            const auto [url, reason] = std::exchange(m_nextFailure, {});
            showFailure(url, reason);
            return;
        }
        // The engine cut our own page short (a load of the page's that was
        // stopped for it can do that): the same failure once more, never a
        // failure page about the failure page.
        if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus && !m_failureAskedAgain) {
            m_failureAskedAgain = true;
            const auto [url, reason] = m_failureShown;
            showFailure(url, reason);
            return;
        }
        m_failureAskedAgain = false;
    }
    // The end of a load that a newer one asked for has replaced says nothing.
    if (m_newLoadAsked)
        return;
    m_loading = false;
    m_stallTimer.stop();
    m_guard->stopWatching();
    // (A refused one ends as a failed load and leaves the chapter.)
    if (std::exchange(m_loadIsEngineDocument, false) && !NavigationPolicy::isWebAddress(url())
        && NavigationPolicy::isWebAddress(m_chapterUrl)) {
        refuseEngineDocument(info.url());
        return;
    }
    if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus) {
        if (!failurePageEnded)
            onLoadFailed(info);
        return;
    }
    if (!info.isErrorPage())
        onLoadEndedWithoutPage(info);
    // Once a chapter has replaced the warm-up document, Back must not
    // lead to it.
    if (m_forgetWarmUp && !m_loadIsWarmUp) {
        m_forgetWarmUp = false;
        history()->clear();
    }
}

void ChapterPage::onProbeAnswered(const QVariant &answer)
{
    const QVariantList values = answer.toList();
    if (!m_loading || m_loadShown || values.size() != 3 || values.at(0).toInt() != 1)
        return;
    // The new document answers: the page before it has let go.
    if (m_guard->patience() == PageProcessGuard::Patience::PageLeft)
        m_guard->watch(loadProbe(m_loadMark), PageProcessGuard::Patience::PageBeingRead);
    if (values.at(1).toInt() == 1) {
        // Readable: the stall limit no longer applies to this load.
        m_loadShown = true;
        m_stallTimer.stop();
        m_guard->watch(livenessProbe);
        return;
    }
    const qint64 size = values.at(2).toLongLong();
    if (size != m_loadSize) {
        m_loadSize = size;
        m_stallTimer.start();
    }
}

void ChapterPage::onStalled()
{
    if (m_loadShown)
        return;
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
        onLoadEndedWithoutPage(info);
        return;
    }

    // The failure is told for the address the load was for, before any
    // redirect: what the reader asked for, and what trying again loads.
    const QUrl url = m_redirectChain.isEmpty() || m_redirectChain.constFirst().isEmpty()
        ? info.url()
        : m_redirectChain.constFirst();
    QString reason = FailurePage::reason(errorDomain(info), info.errorCode(), info.errorString());
    if (m_loginStatus != 0) {
        reason = FailurePage::reason(FailurePage::ErrorDomain::HttpStatusCode, m_loginStatus, {});
    } else if (m_redirectLoop && info.errorDomain() != QWebEngineLoadingInfo::HttpStatusCodeDomain
               && info.errorCode() == tooManyRedirectsErrorCode) {
        reason = FailurePage::redirectLoopReason();
    }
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

// A chapter load that ended may have left no page of the book on screen: a
// redirect to an address the reader does not open, an empty answer (204,
// or an empty page), or a load that became a download (which says so
// itself). The document in the page tells: it is still the one marked when
// the load started, or it is empty.
void ChapterPage::onLoadEndedWithoutPage(const QWebEngineLoadingInfo &info)
{
    // Only a chapter the reader opened: what a page starts by itself may
    // be cut short by its next move.
    if (!m_loadIsChapter)
        return;
    const quint64 generation = m_loadGeneration;
    QUrl refused = m_refusedRedirect;
    // The engine refuses some redirects itself; the load then ends there.
    if (refused.isEmpty() && !info.url().isEmpty() && !NavigationPolicy::isWebAddress(info.url()))
        refused = info.url();
    // The address the load was for, before any redirect.
    const QUrl address = m_redirectChain.isEmpty() ? info.url() : m_redirectChain.constFirst();
    if (!NavigationPolicy::isWebAddress(address))
        return;
    auto showWhy = [this, refused, address](int what) {
        if (what == emptyDocument) {
            showFailure(address, tr("сервер книги прислал пустую страницу"));
        } else if (refused.isEmpty()) {
            showFailure(address, tr("сервер книги не прислал страницы: пустой ответ или перенаправление "
                                    "на адрес, который читалка не открывает"));
        } else {
            const QString scheme = refused.scheme().isEmpty() ? tr("без схемы") : refused.scheme() + u':';
            showFailure(address, tr("сервер книги перенаправил на адрес, который читалка не открывает (%1)")
                                     .arg(scheme));
        }
    };
    // A page that has never had a document cannot run the check, and
    // shows nothing.
    if (history()->count() == 0) {
        QMetaObject::invokeMethod(
            this,
            [this, generation, showWhy] {
                if (generation == m_loadGeneration && !m_loading)
                    showWhy(earlierDocument);
            },
            Qt::QueuedConnection);
        return;
    }
    runJavaScript(QStringLiteral("window.__varnelikEarlierThan === %1 ? %2"
                                 " : document.documentElement.textContent.trim() === ''"
                                 " && !document.querySelector('body *:not(pre)') ? %3 : 0")
                      .arg(m_loadMark)
                      .arg(earlierDocument)
                      .arg(emptyDocument),
                  QWebEngineScript::ApplicationWorld,
                  [this, generation, showWhy](const QVariant &found) {
                      // No value comes when the page goes away first.
                      if (found.isValid() && found.toInt() != 0 && generation == m_loadGeneration
                          && !m_loading) {
                          showWhy(found.toInt());
                      }
                  });
}

void ChapterPage::onAuthenticationRequired(int status, QAuthenticator *authenticator)
{
    // A null authenticator cancels the request: the engine then shows the
    // answer the site sent with its request for a login, if any.
    m_loginStatus = status;
    *authenticator = QAuthenticator();
}

void ChapterPage::onDownloadRequested(QWebEngineDownloadRequest *download)
{
    // Nothing is ever saved. Cancelling says so to the engine at once rather
    // than leaving it to notice that nobody accepted.
    if (download->state() == QWebEngineDownloadRequest::DownloadRequested)
        download->cancel();
    // Which page started it is told by its address alone: Qt 6.4's
    // QWebEngineDownloadRequest::page() crashes when the page that started
    // the download has gone (a window closed while its download was on the
    // way), and every page of the profile is asked. The reader has one page.
    if (download->isSavePageDownload())
        return;
    // The chapter itself came as a file: say so instead of leaving the
    // previous page on screen.
    // (It may come after the load has already been told as one with no page.)
    if (download->url() == m_loadingUrl || download->url() == m_chapterUrl)
        showFailure(download->url(), tr("сервер книги прислал файл вместо страницы; "
                                        "читалка файлов не сохраняет"));
}

void ChapterPage::onProcessEnded(PageProcessGuard::Reason reason)
{
    m_stallTimer.stop();
    if (reason == PageProcessGuard::Reason::TooMuchMemory) {
        m_processEndReason = tr("страница заняла слишком много памяти");
        return;
    }
    m_processEndReason = tr("страница не отвечает: её сценарий не даёт ей работать");
    // A chapter that the page shown before held up has not had its turn:
    // it loads again in the fresh process.
    const bool heldUp = reason == PageProcessGuard::Reason::LeftPageUnresponsive || url() != m_loadingUrl;
    if (m_loading && heldUp && NavigationPolicy::isWebAddress(m_loadingUrl))
        m_loadAfterProcessEnd = m_loadingUrl;
}

void ChapterPage::onRenderProcessTerminated(RenderProcessTerminationStatus, int)
{
    // The page's process is gone (crashed, killed, or ended by the guard);
    // the page object lives on and starts a new process for the next thing
    // it shows. Destroying the view afterwards was safe in every way we tried
    // (see the reader's impatience tests), so the page is kept rather than
    // replaced.
    m_stallTimer.stop();
    m_guard->stopWatching();
    // A failure page on its way went with the process.
    m_failurePageLoad = FailurePageLoad::None;
    const QUrl address = m_chapterUrl;
    const QUrl loadAgain = m_loadAfterProcessEnd;
    const QString reason = m_processEndReason.isEmpty()
        ? tr("страница перестала работать: её процесс завершился")
        : m_processEndReason;
    m_processEndReason.clear();
    m_loadAfterProcessEnd.clear();
    // Shown once the engine has finished telling about the death.
    QMetaObject::invokeMethod(
        this,
        [this, address, loadAgain, reason] {
            if (loadAgain.isValid()) {
                startChapterLoad(loadAgain);
                return;
            }
            showFailure(address, reason);
        },
        Qt::QueuedConnection);
}
