#include "webengine/ChapterPage.h"

#include "webengine/FailurePage.h"

#include <QWebEngineLoadingInfo>
#include <QWebEngineSettings>

ChapterPage::ChapterPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
    // Failed loads get our own page in Russian instead of the engine's.
    settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    connect(this, &QWebEnginePage::loadingChanged, this, &ChapterPage::onLoadingChanged);
}

void ChapterPage::loadChapter(const QUrl &url)
{
    if (!url.isValid() || url.isRelative()) {
        // The engine would show an empty page and call it a success.
        setHtml(FailurePage::html(url, tr("адрес страницы недопустим")), url);
        return;
    }
    load(url);
}

QWebEnginePage *ChapterPage::createWindow(WebWindowType)
{
    // A link that asks for a new window opens here: the reader has one view.
    return this;
}

void ChapterPage::onLoadingChanged(const QWebEngineLoadingInfo &info)
{
    if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus)
        return;
    qDebug() << "failed" << info.url() << info.errorDomain() << info.errorCode() << info.errorString() << info.isErrorPage();
    setHtml(FailurePage::html(info.url(), FailurePage::reason(info)), info.url());
}
