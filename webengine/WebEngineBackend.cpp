#include "webengine/WebEngineBackend.h"

#include "webengine/EngineEnvironment.h"
#include "webengine/QuietGpuProbe.h"
#include "webengine/page/LocalNetworkGuard.h"
#include "webengine/view/ChapterView.h"

#include <QLoggingCategory>
#include <QQuickWindow>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

WebEngineBackend::WebEngineBackend()
{
    // The engine draws its pages in software and hands them over as images.
    // With Qt Quick's default OpenGL backend the view would need an OpenGL
    // top-level window: Qt would re-create the reader's window the first
    // time the view shows (black frames at the start of the first slide),
    // or the window would have to be made OpenGL from the start, which
    // delays its first appearance. This has to be set before the first view.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // The engine reports its set-up (GL type, the switches it starts with)
    // on every start; that says nothing to a reader. Its warnings stay, and
    // QT_LOGGING_RULES still brings the report back for a developer (and
    // with it the engine's own lines, see engineLinesWanted).
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
}

void WebEngineBackend::startEngine()
{
    if (m_engineStarted)
        return;
    m_engineStarted = true;
    // The first use of the profile starts the engine.
    const EngineEnvironment environment;
    const QuietGpuProbe quietProbe;
    QWebEngineProfile *profile = QWebEngineProfile::defaultProfile();
    keepNothingOfPages(profile);
    LocalNetworkGuard::install(profile);
}

WebView *WebEngineBackend::createView(QWidget *parent)
{
    startEngine();
    return new ChapterView(parent);
}

void WebEngineBackend::keepNothingOfPages(QWebEngineProfile *profile)
{
    // The profile keeps everything in the reader's own memory (it is off the
    // record), where a page could park gigabytes in IndexedDB until the
    // reader quits. The engine asks this filter about cookies and about
    // every kind of site storage alike; a chapter needs none.
    profile->cookieStore()->setCookieFilter(
        [](const QWebEngineCookieStore::FilterRequest &) { return false; });
}
