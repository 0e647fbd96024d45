#include "webengine/WebEngineBackend.h"

#include "webengine/ChapterView.h"

WebView *WebEngineBackend::createView(QWidget *parent)
{
    return new ChapterView(parent);
}
