#pragma once

#include "webengine/FailurePage.h"

#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>

class QWebEngineDownloadRequest;
class QWebEngineLoadingInfo;

// The page behind ChapterView. Chapter pages come from a site the program
// does not control, so the page treats them as untrusted:
// - loads: our own failure page when one cannot be loaded, a stall limit;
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
    // How long a load may go without any progress before it is given up.
    Q_PROPERTY(int stallTimeout READ stallTimeout WRITE setStallTimeout)

public:
    static constexpr int defaultStallTimeoutMs = 30000;

    ChapterPage(QWebEngineProfile *profile, QObject *parent);

    void loadChapter(const QUrl &url);

    // Starts the render process on an empty document (no network); the
    // next chapter then leaves no way back to it.
    void warmUp();

    // The colours of the failure page: the view's palette, made readable.
    void setFailureColours(const FailurePage::Colours &colours) { m_failureColours = colours; }

    int stallTimeout() const { return m_stallTimer.interval(); }
    void setStallTimeout(int milliseconds) { m_stallTimer.setInterval(milliseconds); }

protected:
    QWebEnginePage *createWindow(WebWindowType type) override;
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    void javaScriptAlert(const QUrl &securityOrigin, const QString &message) override;
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &message) override;
    bool javaScriptPrompt(const QUrl &securityOrigin, const QString &message,
                          const QString &defaultValue, QString *result) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList &oldFiles,
                            const QStringList &acceptedMimeTypes) override;

private:
    void applySettings();
    void refuseRequestsFromPages();
    void onLoadingChanged(const QWebEngineLoadingInfo &info);
    void onLoadFailed(const QWebEngineLoadingInfo &info);
    void onStalled();
    void onDownloadRequested(QWebEngineDownloadRequest *download);
    void onRenderProcessTerminated(RenderProcessTerminationStatus status, int exitCode);
    void showFailure(const QUrl &url, const QString &reason);

    // Counts load starts, so that an answer about an earlier load is ignored.
    quint64 m_loadGeneration = 0;
    QUrl m_loadingUrl;
    // The web address shown last or being loaded: what a retry would load.
    QUrl m_chapterUrl;
    // The link under the reader's pointer, as the page last reported it.
    QUrl m_hoveredLink;
    // The empty warm-up document is still in the history.
    bool m_forgetWarmUp = false;
    QTimer m_stallTimer;
    FailurePage::Colours m_failureColours;
};
