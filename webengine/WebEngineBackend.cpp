#include "webengine/WebEngineBackend.h"

#include "webengine/ChapterView.h"

#include <QQuickWindow>
#include <QtGlobal>

WebEngineBackend::WebEngineBackend()
{
    // The engine draws its pages in software and hands them over as images.
    // With Qt Quick's default OpenGL backend the view would need an OpenGL
    // top-level window: Qt would re-create the reader's window the first
    // time the view shows (black frames at the start of the first slide),
    // or the window would have to be made OpenGL from the start, which
    // delays its first appearance. This has to be set before the first view.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);

#ifdef Q_OS_LINUX
    // Chapter pages reach screen readers only when the engine exposes their
    // accessibility tree, which Qt WebEngine does on Linux only when this is
    // set as the engine starts (it starts with the first page view, made
    // after this). This is the program's own choice, not left to the
    // reader's environment. On Windows Qt WebEngine exposes pages by default.
    qputenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1");
#endif
}

WebView *WebEngineBackend::createView(QWidget *parent)
{
    return new ChapterView(parent);
}
