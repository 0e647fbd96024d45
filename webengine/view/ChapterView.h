#pragma once

#include "enginemodule/WebView.h"
#include "webengine/view/PageMenu.h"

#include <QTimer>
#include <QWebEngineView>

class ChapterPage;

// The view that shows chapter pages, as the engine side of TWebBrowser,
// with the reading comforts around it, assembled in its constructor: a load
// progress bar, a find bar, zoom and history keys, printing, the page menu,
// and the keyboard in the page once a chapter opens.
class ChapterView : public QWebEngineView, public WebView
{
    Q_OBJECT

public:
    explicit ChapterView(QWidget *parent);

    QWidget *widget() override { return this; }
    void openPage(const QUrl &url) override;
    void warmUp(const QUrl &site) override;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void childEvent(QChildEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showWindowColourBeforePaint();
    void tellFocusInDocument();

    ChapterPage *m_page;
    PageMenu m_pageMenu;
    bool m_focusWhenShown = false;
    // A chapter has been asked for: the view is worth the keyboard.
    bool m_hasChapter = false;
    // After a load, for a screen reader: until the page's document bears the
    // page's title, at most documentWaitSteps times.
    static constexpr int documentWaitStepMs = 100;
    static constexpr int documentWaitSteps = 30;
    QTimer m_documentWait;
    int m_documentWaitSteps = 0;
};
