#pragma once

#include "controls/WebViewBackend.h"

#include <QWebEngineView>

class ChapterPage;

// The view that shows chapter pages, as the engine side of TWebBrowser,
// with the reading comforts around it: a load progress bar, a find bar,
// zoom and history keys, and the keyboard in the page once a chapter opens.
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
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showWindowColourBeforePaint();

    ChapterPage *m_page;
    bool m_focusWhenShown = false;
};
