#pragma once

#include <QUrl>
#include <QWebEnginePage>

class QWebEngineLoadingInfo;

// The page behind ChapterView: loads chapters, shows our own page when one
// cannot be loaded, and keeps links that ask for a new window in this view.
class ChapterPage : public QWebEnginePage
{
    Q_OBJECT

public:
    ChapterPage(QWebEngineProfile *profile, QObject *parent);

    void loadChapter(const QUrl &url);

protected:
    QWebEnginePage *createWindow(WebWindowType type) override;

private:
    void onLoadingChanged(const QWebEngineLoadingInfo &info);
    void showFailure(const QUrl &url, const QString &reason);

    // Counts load starts, so that an answer about an earlier load is ignored.
    quint64 m_loadGeneration = 0;
};
