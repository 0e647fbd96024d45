#pragma once

#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>

class QWebEngineLoadingInfo;

// The page behind ChapterView: loads chapters, shows our own page when one
// cannot be loaded, gives up on a load that stalls, and keeps links that ask
// for a new window in this view.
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

    int stallTimeout() const { return m_stallTimer.interval(); }
    void setStallTimeout(int milliseconds) { m_stallTimer.setInterval(milliseconds); }

protected:
    QWebEnginePage *createWindow(WebWindowType type) override;

private:
    void onLoadingChanged(const QWebEngineLoadingInfo &info);
    void onLoadFailed(const QWebEngineLoadingInfo &info);
    void onStalled();
    void showFailure(const QUrl &url, const QString &reason);

    // Counts load starts, so that an answer about an earlier load is ignored.
    quint64 m_loadGeneration = 0;
    QUrl m_loadingUrl;
    // The empty warm-up document is still in the history.
    bool m_forgetWarmUp = false;
    QTimer m_stallTimer;
};
