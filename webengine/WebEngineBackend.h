#pragma once

#include "enginemodule/WebViewBackend.h"

#include <QObject>

class QWebEngineProfile;

// The module's plugin object: makes chapter views for TWebBrowser.
class WebEngineBackend : public QObject, public WebViewBackend
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID WebViewBackend_iid)
    Q_INTERFACES(WebViewBackend)

public:
    WebEngineBackend();

    void startEngine() override;
    WebView *createView(QWidget *parent) override;

private:
    static void keepNothingOfPages(QWebEngineProfile *profile);

    bool m_engineStarted = false;
};
