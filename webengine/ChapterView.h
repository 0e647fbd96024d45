#pragma once

#include "controls/WebViewBackend.h"

#include <QWebEngineView>

class ChapterPage;

// The view that shows chapter pages, as the engine side of TWebBrowser.
class ChapterView : public QWebEngineView, public WebView
{
    Q_OBJECT

public:
    explicit ChapterView(QWidget *parent);

    QWidget *widget() override { return this; }
    void load(const QUrl &url) override;
    void warmUp() override;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    ChapterPage *m_page;
};
