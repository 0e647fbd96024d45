#include "webengine/ChapterPage.h"

#include "webengine/FailurePage.h"

#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineScript>
#include <QWebEngineSettings>

namespace {

// Chromium's code for a load that was cancelled, e.g. replaced by a newer one.
constexpr int abortedErrorCode = -3;

} // namespace

ChapterPage::ChapterPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
    // Failed loads get our own page in Russian instead of the engine's.
    settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);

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

void ChapterPage::showFailure(const QUrl &url, const QString &reason)
{
    setHtml(FailurePage::html(url, reason), url);
}

void ChapterPage::onLoadingChanged(const QWebEngineLoadingInfo &info)
{
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        ++m_loadGeneration;
        m_loadingUrl = info.url();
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
    const QString reason = FailurePage::reason(info);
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
