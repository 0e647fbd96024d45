#include "webengine/WebEngineBackend.h"

#include "webengine/ChapterView.h"

#include <QQuickWindow>

WebEngineBackend::WebEngineBackend()
{
    // The engine draws its pages in software and hands them over as images.
    // With Qt Quick's default OpenGL backend the view would need an OpenGL
    // top-level window: Qt would re-create the reader's window the first
    // time the view shows (black frames at the start of the first slide),
    // or the window would have to be made OpenGL from the start, which
    // delays its first appearance. This has to be set before the first view.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

WebView *WebEngineBackend::createView(QWidget *parent)
{
    return new ChapterView(parent);
}
