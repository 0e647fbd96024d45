#include "webengine/page/ChapterPage.h"

#include "webengine/page/PageScripts.h"
#include "webengine/rules/FailurePage.h"
#include "webengine/rules/NavigationPolicy.h"

#include <QAuthenticator>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineScript>

#include <utility>

namespace {

// Chromium's code for a load that was cancelled, e.g. replaced by a newer one.
constexpr int abortedErrorCode = -3;

// A load of ours is on its way: the end of the one it replaces says nothing.
bool isOurs(LoadOrigin origin)
{
    return origin == LoadOrigin::Chapter || origin == LoadOrigin::WarmUp
        || origin == LoadOrigin::FailurePage;
}

// What a navigation that the page starts by itself counts as.
SelfLoadLimit::Kind selfLoadKind(QWebEnginePage::NavigationType type)
{
    switch (type) {
    case QWebEnginePage::NavigationTypeReload:
    case QWebEnginePage::NavigationTypeOther:
    case QWebEnginePage::NavigationTypeFormSubmitted:
    case QWebEnginePage::NavigationTypeBackForward:
        return SelfLoadLimit::Kind::Load;
    // A server's redirect comes as Redirect, and so does a reload or a
    // refresh while the page loads.
    case QWebEnginePage::NavigationTypeRedirect:
        return SelfLoadLimit::Kind::Redirect;
    default:
        return SelfLoadLimit::Kind::Other;
    }
}

} // namespace

ChapterPage::ChapterPage(QWebEngineProfile *profile, QObject *parent)
    : UntrustedPage(profile, parent)
    , m_guard(new PageProcessGuard(this))
    , m_watch(new LoadWatch(this, m_guard))
    , m_failures(this)
{
    m_clock.start();

    connect(this, &QWebEnginePage::loadingChanged, this, &ChapterPage::onLoadingChanged);
    connect(m_watch, &LoadWatch::stalled, this, &ChapterPage::onStalled);
    connect(m_guard, &PageProcessGuard::processEnded, this, &ChapterPage::onProcessEnded);
    // The site (401) or a proxy (407) asked for a login (which UntrustedPage
    // refuses).
    connect(this, &QWebEnginePage::authenticationRequired, this,
            [this] { m_load.loginStatus = 401; });
    connect(this, &QWebEnginePage::proxyAuthenticationRequired, this,
            [this] { m_load.loginStatus = 407; });
    connect(this, &QWebEnginePage::linkHovered, this,
            [this](const QString &link) { m_hoveredLink = QUrl(link); });
    connect(this, &QWebEnginePage::renderProcessTerminated, this,
            &ChapterPage::onRenderProcessTerminated);
    // Downloads belong to the profile, which every page shares; each page
    // speaks up when its own chapter was one.
    connect(profile, &QWebEngineProfile::downloadRequested, this,
            &ChapterPage::onDownloadRequested);
}

void ChapterPage::loadChapter(const QUrl &url)
{
    // The reader asked for this chapter: whatever a page did by itself
    // before starts afresh.
    m_selfLoads.restart();
    if (!url.isValid() || url.isRelative()) {
        // The engine would show an empty page and call it a success.
        showFailure(url, tr("адрес страницы недопустим"));
        return;
    }
    // The chapter replaces any failure page still to come, and whatever was
    // still to be said about an earlier load.
    m_failures.drop();
    ++m_generation;
    m_load = LoadRecord(LoadOrigin::Chapter, url);
    m_watch->ask();
    startChapterLoad(url);
}

void ChapterPage::startChapterLoad(const QUrl &url)
{
    // The document shown now is marked before the load is even asked for,
    // so that the mark cannot land in the chapter's own document.
    markShownDocument();
    m_nextOrigin = LoadOrigin::Chapter;
    load(url);
}

void ChapterPage::warmUp(const QUrl &site)
{
    if (!url().isEmpty() || m_nextOrigin != LoadOrigin::Unasked)
        return;
    m_warmUpInHistory = true;
    m_nextOrigin = LoadOrigin::WarmUp;
    if (!NavigationPolicy::isWebAddress(site)) {
        load(QUrl(QStringLiteral("about:blank")));
        return;
    }
    // Given here, the engine asks no server for it (page icons are off) and
    // keeps its render process for the first chapter.
    setHtml(PageScripts::warmUpDocument(), PageScripts::warmUpBase(site));
}

void ChapterPage::readerActed()
{
    m_selfLoads.readerActed(m_clock.elapsed());
}

void ChapterPage::markShownDocument()
{
    ++m_documentMarks;
    runJavaScript(PageScripts::markEarlierDocument(m_documentMarks),
                  QWebEngineScript::ApplicationWorld);
}

bool ChapterPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    if (isMainFrame && type != NavigationTypeTyped && !allowsPageNavigation(url, type))
        return false;
    // The engine asks again for each redirect of a load in progress. (A
    // script of the page leading elsewhere meanwhile is taken for one too:
    // the check at the end of the load then finds the page there.)
    const LoadWatch::Phase phase = m_watch->phase();
    const bool isRedirect = isMainFrame && url != m_hoveredLink
        && (phase == LoadWatch::Phase::Arriving || phase == LoadWatch::Phase::Shown);
    if (isRedirect)
        m_load.redirectChain.append(url);
    using Source = NavigationPolicy::Source;
    const Source source = !isMainFrame ? Source::PageFrame
        : type == NavigationTypeTyped  ? Source::Reader
                                       : Source::Page;
    const NavigationPolicy::Decision decision =
        NavigationPolicy::decide(url, source, type == NavigationTypeLinkClicked, m_hoveredLink);
    if (decision == NavigationPolicy::Decision::Follow) {
        if (isMainFrame && m_nextOrigin == LoadOrigin::Unasked && type != NavigationTypeTyped
            && selfLoadKind(type) == SelfLoadLimit::Kind::Load) {
            m_nextOrigin = LoadOrigin::PageNavigation;
        }
        return true;
    }
    // A redirect that is not followed is neither handed over nor told of
    // here: the load's end tells of it.
    if (isRedirect) {
        m_load.refusedRedirect = url;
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
                showFailure(url,
                            tr("читалка не передаёт другим программам адреса вида %1")
                                .arg(url.scheme() + u':'));
            },
            Qt::QueuedConnection);
        return false;
    case NavigationPolicy::Decision::OfferHandOver:
        // The engine would start the other program itself when this returns
        // true; instead the reader is asked first, once this call is over.
        QMetaObject::invokeMethod(
            this, [this, url] { Q_EMIT handOverRequested(url); }, Qt::QueuedConnection);
        return false;
    }
    return false;
}

// A reload, a script leading elsewhere, a form, history or a redirect that
// the page starts by itself, counted against SelfLoadLimit.
bool ChapterPage::allowsPageNavigation(const QUrl &url, NavigationType type)
{
    switch (m_selfLoads.pageStarts(selfLoadKind(type), m_clock.elapsed())) {
    case SelfLoadLimit::Verdict::Allow:
        return true;
    case SelfLoadLimit::Verdict::StartRefusing:
        refusePageLoads(url);
        return false;
    case SelfLoadLimit::Verdict::Refuse:
        return false;
    }
    return false;
}

void ChapterPage::showFailure(const QUrl &url, const QString &reason)
{
    // Whatever was still to be said about an earlier load is void.
    ++m_generation;
    m_nextOrigin = LoadOrigin::FailurePage;
    m_failures.show({url, reason});
}

void ChapterPage::onLoadingChanged(const QWebEngineLoadingInfo &info)
{
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
        onLoadStarted(info.url());
        return;
    }
    const bool failed = info.status() == QWebEngineLoadingInfo::LoadFailedStatus;
    const FailureDisplay::Ended failurePage = m_failures.loadEnded(failed);
    if (failurePage.next) {
        showFailure(failurePage.next->address, failurePage.next->reason);
        return;
    }
    // The end of a load that a newer one asked for has replaced says nothing.
    if (isOurs(m_nextOrigin))
        return;
    m_watch->end();
    if (failed) {
        if (!failurePage.own)
            onLoadFailed(info);
        return;
    }
    if (!info.isErrorPage())
        onLoadEndedWithoutPage(info);
    // Once a chapter has replaced the warm-up document, Back must not
    // lead to it.
    if (m_warmUpInHistory && m_load.origin != LoadOrigin::WarmUp) {
        m_warmUpInHistory = false;
        history()->clear();
    }
}

void ChapterPage::onLoadStarted(const QUrl &url)
{
    const LoadOrigin origin = std::exchange(m_nextOrigin, LoadOrigin::Unasked);
    ++m_generation;
    m_load = LoadRecord(origin, url);
    if (NavigationPolicy::isWebAddress(url))
        m_chapterUrl = url;
    if (origin == LoadOrigin::FailurePage)
        m_failures.started();
    // A refresh, or a load the engine started without asking first.
    if (origin == LoadOrigin::Unasked
        && m_selfLoads.pageStarts(SelfLoadLimit::Kind::Load, m_clock.elapsed())
            == SelfLoadLimit::Verdict::StartRefusing) {
        refusePageLoads(url);
    }
    if (origin != LoadOrigin::Chapter)
        markShownDocument();
    m_load.documentMark = m_documentMarks;
    // Until the new document shows something, the guard asks what has come.
    m_watch->arrive(m_load.documentMark);
}

// Until the reader acts, the page starts no load of its own.
void ChapterPage::refusePageLoads(const QUrl &url)
{
    QMetaObject::invokeMethod(
        this,
        [this, url] {
            triggerAction(QWebEnginePage::Stop);
            showFailure(url, tr("страница раз за разом загружает себя заново"));
        },
        Qt::QueuedConnection);
}

void ChapterPage::onStalled()
{
    const QUrl url = m_load.address();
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
    const QUrl url = m_load.address().isEmpty() ? info.url() : m_load.address();
    const QString reason = m_load.failureReason(info);
    if (info.errorDomain() != QWebEngineLoadingInfo::HttpStatusCodeDomain) {
        showFailure(url, reason);
        return;
    }
    // An HTTP error that came with the site's own page shows that page; an
    // empty answer gets ours. The check runs apart from the page's scripts.
    const quint64 generation = m_generation;
    runJavaScript(PageScripts::bodyContent(), QWebEngineScript::ApplicationWorld,
                  [this, generation, url, reason](const QVariant &content) {
                      // No value comes when the page goes away first.
                      if (!content.isValid())
                          return;
                      if (generation == m_generation && content.toInt() == 0)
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
    if (m_load.origin != LoadOrigin::Chapter)
        return;
    // The address the load was for, before any redirect.
    if (!NavigationPolicy::isWebAddress(m_load.address()))
        return;
    auto showWhy = [this, load = m_load, endedAt = info.url()](PageScripts::EndCheck found) {
        showFailure(load.address(), load.noPageReason(found, endedAt));
    };
    const quint64 generation = m_generation;
    // Nothing waits on the page, and nothing newer has been asked of it.
    auto stillTheLast = [this, generation] {
        return generation == m_generation && m_watch->phase() == LoadWatch::Phase::Idle;
    };
    // A page that has never had a document cannot run the check, and
    // shows nothing.
    if (history()->count() == 0) {
        QMetaObject::invokeMethod(
            this,
            [stillTheLast, showWhy] {
                if (stillTheLast())
                    showWhy(PageScripts::EarlierDocument);
            },
            Qt::QueuedConnection);
        return;
    }
    runJavaScript(PageScripts::endCheck(m_load.documentMark), QWebEngineScript::ApplicationWorld,
                  [stillTheLast, showWhy](const QVariant &found) {
                      // No value comes when the page goes away first.
                      const auto check = PageScripts::EndCheck(found.toInt());
                      if (found.isValid() && check != PageScripts::NothingWrong && stillTheLast())
                          showWhy(check);
                  });
}

void ChapterPage::onDownloadRequested(QWebEngineDownloadRequest *download)
{
    // UntrustedPage cancels it. Which page started it is told by its address
    // alone: Qt 6.4's QWebEngineDownloadRequest::page() crashes when the page
    // that started the download has gone (a window closed while its download
    // was on the way), and every page of the profile is asked. The reader
    // has one page.
    if (download->isSavePageDownload())
        return;
    // The chapter itself came as a file: say so instead of leaving the
    // previous page on screen.
    // (It may come after the load has already been told as one with no page.)
    if (download->url() == m_load.address() || download->url() == m_chapterUrl)
        showFailure(download->url(),
                    tr("сервер книги прислал файл вместо страницы; "
                       "читалка файлов не сохраняет"));
}

void ChapterPage::onProcessEnded(PageProcessGuard::Reason reason)
{
    if (reason == PageProcessGuard::Reason::TooMuchMemory) {
        m_processEnd = ProcessEnd{tr("страница заняла слишком много памяти"), {}};
    } else {
        // A chapter that the page shown before held up has not had its
        // turn: it loads again in the fresh process.
        const QUrl address = m_load.address();
        const bool heldUp = m_watch->phase() != LoadWatch::Phase::Idle && url() != address
            && NavigationPolicy::isWebAddress(address);
        m_processEnd = ProcessEnd{tr("страница не отвечает: её сценарий не даёт ей работать"),
                                  heldUp ? address : QUrl()};
    }
    m_watch->end();
}

void ChapterPage::onRenderProcessTerminated()
{
    // The page's process is gone (crashed, killed, or ended by the guard);
    // the page object lives on and starts a new process for the next thing
    // it shows. Destroying the view afterwards was safe in every way we tried
    // (see the reader's impatience tests), so the page is kept rather than
    // replaced.
    m_watch->end();
    // A failure page on its way went with the process.
    m_failures.drop();
    const QUrl address = m_chapterUrl;
    const ProcessEnd end = m_processEnd.value_or(
        ProcessEnd{tr("страница перестала работать: её процесс завершился"), {}});
    m_processEnd.reset();
    // Shown once the engine has finished telling about the death.
    QMetaObject::invokeMethod(
        this,
        [this, address, end] {
            if (end.loadAgain.isValid()) {
                startChapterLoad(end.loadAgain);
                return;
            }
            showFailure(address, end.reason);
        },
        Qt::QueuedConnection);
}
