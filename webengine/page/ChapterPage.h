#pragma once

#include "webengine/page/FailureDisplay.h"
#include "webengine/page/LoadRecord.h"
#include "webengine/page/LoadWatch.h"
#include "webengine/page/PageProcessGuard.h"
#include "webengine/page/UntrustedPage.h"
#include "webengine/rules/SelfLoadLimit.h"

#include <QElapsedTimer>
#include <QUrl>

#include <optional>

class QWebEngineDownloadRequest;
class QWebEngineLoadingInfo;

// The page behind ChapterView: how chapters load. Chapter pages come from a
// site the program does not control, so the page treats them as untrusted
// (UntrustedPage: settings, script dialogs, requests refused at once):
// - loads: our own failure page when one cannot be loaded (FailureDisplay),
//   a stall limit for a load that shows and receives nothing (LoadWatch), a
//   limit on the loads a page starts by itself (SelfLoadLimit), the failure
//   page when a site asks for a login or sends a file;
// - addresses: see NavigationPolicy; another program's link is handed to
//   the view to offer to the reader;
// - the page's process: ended when it stops answering or takes too much
//   memory (PageProcessGuard), the failure page shown in a fresh one; a
//   render process that dies leaves a failure page with a retry link.
// Where a load's state lives: who starts the next load is m_nextOrigin
// (LoadOrigin); what the load in progress has been through is m_load
// (LoadRecord); what the page waits on, with the stall limit and the
// guard's question, is m_watch's phase (LoadWatch).
class ChapterPage : public UntrustedPage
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
    ChapterPage(QWebEngineProfile *profile, QObject *parent);

    void loadChapter(const QUrl &url);

    // Starts the render process on a document of the site that shows
    // nothing (a web address; otherwise about:blank), asking no server; the
    // next chapter then leaves no way back to it. Only on a page that has
    // been asked for nothing yet.
    void warmUp(const QUrl &site);

    // The reader pressed a key or a mouse button in the view: what the page
    // starts at once is theirs, and it may start loads of its own again.
    void readerActed();

    // The colours of the failure page: the view's palette, made readable.
    void setFailureColours(const FailurePage::Colours &colours) { m_failures.setColours(colours); }

    int stallTimeout() const { return m_watch->stallTimeout(); }
    void setStallTimeout(int milliseconds) { m_watch->setStallTimeout(milliseconds); }
    int answerTimeout() const { return m_guard->answerTimeout(); }
    void setAnswerTimeout(int milliseconds) { m_guard->setAnswerTimeout(milliseconds); }
    qint64 memoryCeiling() const { return m_guard->memoryCeiling(); }
    void setMemoryCeiling(qint64 bytes) { m_guard->setMemoryCeiling(bytes); }

Q_SIGNALS:
    // A link under the reader's pointer leads to another program: the view
    // asks the reader whether to hand it over.
    void handOverRequested(const QUrl &url);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;

private:
    // Why the guard ended the page's process: what the failure page says,
    // or the chapter to load again when an earlier page held it up.
    struct ProcessEnd
    {
        QString reason;
        QUrl loadAgain;
    };

    bool allowsPageNavigation(const QUrl &url, NavigationType type);
    void startChapterLoad(const QUrl &url);
    void markShownDocument();
    void onLoadingChanged(const QWebEngineLoadingInfo &info);
    void onLoadStarted(const QUrl &url);
    void refusePageLoads(const QUrl &url);
    void onLoadFailed(const QWebEngineLoadingInfo &info);
    void onLoadEndedWithoutPage(const QWebEngineLoadingInfo &info);
    void onStalled();
    void onDownloadRequested(QWebEngineDownloadRequest *download);
    void onProcessEnded(PageProcessGuard::Reason reason);
    void onRenderProcessTerminated();
    void showFailure(const QUrl &url, const QString &reason);

    PageProcessGuard *m_guard;
    LoadWatch *m_watch;
    FailureDisplay m_failures;
    SelfLoadLimit m_selfLoads;
    QElapsedTimer m_clock;
    LoadOrigin m_nextOrigin = LoadOrigin::Unasked;
    // The load in progress or the last one; from loadChapter on, the
    // chapter's.
    LoadRecord m_load;
    // Counts load starts and failure pages, so that an answer about an
    // earlier load is ignored.
    quint64 m_generation = 0;
    // Counts the marks put on documents about to be replaced.
    quint64 m_documentMarks = 0;
    std::optional<ProcessEnd> m_processEnd;
    // The web address shown last or being loaded: what a retry would load.
    QUrl m_chapterUrl;
    // The link under the reader's pointer, as the page last reported it.
    QUrl m_hoveredLink;
    bool m_warmUpInHistory = false;
};
