#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPluginLoader;
class WebView;
class WebViewBackend;

// The web view control: shows the page at its URL. The browser engine is
// not linked into the program; it lives in a module that this control
// loads the first time it needs it, so the window comes up without waiting
// for the engine. Until then the control is an empty page.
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

    // Loads the engine module and makes the page view now, if not done yet.
    // Returns false, with a message in place of the page, if it cannot.
    bool ensureView();

    // The engine's page view once it exists; for tests and benchmarks.
    QWidget *viewWidget() const;

    // Where to look for the engine module. The default is fixed at build
    // time relative to the program's own directory; tests point elsewhere.
    static QString moduleDirectory();
    static void setModuleDirectory(const QString &directory);

private:
    WebViewBackend *loadBackend();
    void showProblem(const QString &text);

    QString m_url;
    WebView *m_view = nullptr;
    QLabel *m_problem = nullptr;
};
