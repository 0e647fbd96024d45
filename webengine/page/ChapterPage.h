#pragma once

#include "webengine/rules/FailurePage.h"
#include "webengine/page/PageProcessGuard.h"

#include <QElapsedTimer>
#include <QList>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>

class QAuthenticator;
class QWebEngineDownloadRequest;
class QWebEngineLoadingInfo;

// The page behind ChapterView. Chapter pages come from a site the program
// does not control, so the page treats them as untrusted:
// - loads: our own failure page when one cannot be loaded, a stall limit
//   for a load that shows and receives nothing, a limit on the loads a
//   page starts by itself, no login asked for;
// - the page's process: ended when it stops answering or takes too much
//   memory (PageProcessGuard), the failure page shown in a fresh one;
// - the page says nothing to the reader's output (console messages);
// - text: undeclared encodings read as UTF-8 (the engine's own guess also
//   catches windows-1251);
// - scripts: alert, confirm, prompt and beforeunload never open a box;
//   window.open only follows a click, and into this view;
// - addresses: see NavigationPolicy; downloads are never saved;
// - permission requests are refused at once;
// - a render process that dies leaves a failure page with a retry link.
class ChapterPage : public QWebEnginePage
{
    Q_OBJECT
    // How long a load may go without showing or receiving anything before
    // it is given up.
    Q_PROPERTY(int stallTimeout READ stallTimeout WRITE setStallTimeout)
    // How long the page's process may leave a question unanswered.
    Q_PROPERTY(int answerTimeout READ answerTimeout WRITE setAnswerTimeout)
    // The memory the page's process may take, in bytes (0: no ceiling).
    Q_PROPERTY(qint64 memoryCeiling READ memoryCeiling WRITE setMemoryCeiling)

public:
    static constexpr int defaultStallTimeoutMs = 30000;
    // Loads a page may start by itself (refresh, script, reload) within
    // pageLoadWindowMs without the reader pressing a key or a button, and
    // within the longer window, against a page that reloads itself just
    // slowly enough for the short one.
    static constexpr int pageLoadLimit = 5;
    static constexpr int pageLoadWindowMs = 10000;
    static constexpr int longPageLoadLimit = 10;
    static constexpr int longPageLoadWindowMs = 60000;
    // Redirects within pageLoadWindowMs: the engine itself follows at most
    // 20 for one load.
    static constexpr int redirectLimit = 25;
    // Loads that start this soon after the reader's key or click are theirs.
    static constexpr int readerInputGraceMs = 1000;

    ChapterPage(QWebEngineProfile *profile, QObject *parent);

    void loadChapter(const QUrl &url);

    // Starts the render process on a document of the site that shows
    // nothing (a web address; otherwise about:blank), asking no server; the
    // next chapter then leaves no way back to it.
    void warmUp(const QUrl &site);

    // The colours of the failure page: the view's palette, made readable.
    void setFailureColours(const FailurePage::Colours &colours) { m_failureColours = colours; }

    int stallTimeout() const { return m_stallTimer.interval(); }
    void setStallTimeout(int milliseconds) { m_stallTimer.setInterval(milliseconds); }
    int answerTimeout() const { return m_guard->answerTimeout(); }
    void setAnswerTimeout(int milliseconds) { m_guard->setAnswerTimeout(milliseconds); }
    qint64 memoryCeiling() const { return m_guard->memoryCeiling(); }
    void setMemoryCeiling(qint64 bytes) { m_guard->setMemoryCeiling(bytes); }

protected:
    QWebEnginePage *createWindow(WebWindowType type) override;
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    void javaScriptAlert(const QUrl &securityOrigin, const QString &message) override;
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &message) override;
    bool javaScriptPrompt(const QUrl &securityOrigin, const QString &message,
                          const QString &defaultValue, QString *result) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList &oldFiles,
                            const QStringList &acceptedMimeTypes) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                  int lineNumber, const QString &sourceID) override;

private:
    void applySettings();
    void refuseRequestsFromPages();
    void watchReaderInput();
    void startChapterLoad(const QUrl &url);
    void onLoadStarted(const QWebEngineLoadingInfo &info);
    bool isPageLoopingLoads(QList<qint64> &times, int limit, int longLimit = 0);
    bool readerJustActed() const;
    void refuseEngineDocument(const QUrl &url);
    void refusePageLoads(const QUrl &url);
    void onLoadingChanged(const QWebEngineLoadingInfo &info);
    void onLoadFailed(const QWebEngineLoadingInfo &info);
    void onLoadEndedWithoutPage(const QWebEngineLoadingInfo &info);
    void onProbeAnswered(const QVariant &answer);
    void onStalled();
    void onDownloadRequested(QWebEngineDownloadRequest *download);
    void onAuthenticationRequired(int status, QAuthenticator *authenticator);
    void onProcessEnded(PageProcessGuard::Reason reason);
    void onRenderProcessTerminated(RenderProcessTerminationStatus status, int exitCode);
    void showFailure(const QUrl &url, const QString &reason);

    PageProcessGuard *m_guard;
    // Counts load starts, so that an answer about an earlier load is ignored.
    quint64 m_loadGeneration = 0;
    QUrl m_loadingUrl;
    bool m_loading = false;
    // Our failure page: asked for (the load it replaces may still end
    // first), loading, or neither; the one to show after it; the one shown
    // last, asked for again once when the engine cuts its own load short.
    enum class FailurePageLoad { None, Asked, Loading };
    FailurePageLoad m_failurePageLoad = FailurePageLoad::None;
    QPair<QUrl, QString> m_nextFailure;
    QPair<QUrl, QString> m_failureShown;
    bool m_failureAskedAgain = false;
    // Counts the marks put on documents about to be replaced, and the one
    // for the load in progress.
    quint64 m_documentMark = 0;
    quint64 m_loadMark = 0;
    // The document of the load in progress shows something to read.
    bool m_loadShown = false;
    // Its size at the last answer: growth means it is still arriving.
    qint64 m_loadSize = -1;
    // The addresses the load in progress has been sent to, redirects included.
    QList<QUrl> m_redirectChain;
    // A redirect of the load in progress that the reader does not open.
    QUrl m_refusedRedirect;
    // The site (401) or a proxy (407) asked for a login during the load.
    int m_loginStatus = 0;
    // A redirect of the load came back to an address it had been sent to.
    bool m_redirectLoop = false;
    // A load has been asked for since the last load start.
    bool m_newLoadAsked = false;
    // The next load, or the one in progress, is a chapter the reader opened.
    bool m_chapterLoadNext = false;
    bool m_loadIsChapter = false;
    // Start times of loads the page started by itself since the reader
    // last acted, within longPageLoadWindowMs.
    QList<qint64> m_pageLoadTimes;
    QList<qint64> m_redirectTimes;
    QElapsedTimer m_clock;
    bool m_refusePageLoads = false;
    // The navigation asked about last was counted as the page's own load.
    bool m_navigationCounted = false;
    qint64 m_lastReaderInput = -1;
    bool m_watchingInput = false;
    // Set when the guard ended the process: what the failure page says, or
    // the chapter to load again when an earlier page held it up.
    QString m_processEndReason;
    QUrl m_loadAfterProcessEnd;
    // The web address shown last or being loaded: what a retry would load.
    QUrl m_chapterUrl;
    // The link under the reader's pointer, as the page last reported it.
    QUrl m_hoveredLink;
    // The warm-up document is still in the history.
    bool m_forgetWarmUp = false;
    // The next load to start is the warm-up's; the current one is.
    bool m_warmUpLoadNext = false;
    bool m_loadIsWarmUp = false;
    // The load in progress brings the page's own about: or blob: document
    // into the whole view (the engine asks nobody about those).
    bool m_loadIsEngineDocument = false;
    QTimer m_stallTimer;
    FailurePage::Colours m_failureColours;
};
