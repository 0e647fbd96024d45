#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

class QLabel;
class WebView;
class WebViewBackend;

// The web view control: shows the page at its URL. The browser engine is
// not linked into the program; it lives in a module that this control
// loads at run time (enginemodule/EngineModule), so the window comes up
// without waiting for the engine.
// Once its window has been painted and the event loop is free, the control
// warms the engine up (loads the module, starts the engine, makes the page
// view, starts its render process on an empty document of its site; when:
// WarmUpSchedule), so that the first page neither waits for the engine nor
// freezes the window while it starts. Until a page is asked for, the
// control is an empty page.
class TWebBrowser : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString URL READ URL WRITE setURL)

public:
    explicit TWebBrowser(QWidget *parent = nullptr);
    ~TWebBrowser() override;

    QString URL() const { return m_url; }
    // Stores the address and starts loading it at once; returns without
    // waiting for the page.
    void setURL(const QString &url);

    // The site whose pages the control will show (its root address): the
    // warm-up readies the engine for it. Set before the window shows.
    void setWarmUpSite(const QUrl &root) { m_warmUpSite = root; }

    // For tests and benchmarks, which look at the engine's side or start it
    // at a moment of their own.
    // - Loads the engine module and makes the page view now, if not done
    //   yet. Returns false, with a message in place of the page, if it
    //   cannot.
    bool ensureView();
    // - Whether the engine has been warmed up (or a page loaded) already.
    bool isWarm() const { return m_view != nullptr; }
    // - The engine's page view once it exists.
    QWidget *viewWidget() const;

private:
    // The warm-up's steps.
    bool startEngine();
    bool startRenderProcess();
    WebViewBackend *loadBackend();
    void showProblem(const QString &text);

    QString m_url;
    QUrl m_warmUpSite;
    WebView *m_view = nullptr;
    QLabel *m_problem = nullptr;
};
