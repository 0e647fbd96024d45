#pragma once

#include <QtPlugin>

class QUrl;
class QWidget;

// The web page view that the web engine module makes. It is a widget of
// the module's own; the program sees it only through this interface, so
// nothing outside the module includes a Qt WebEngine header.
class WebView
{
public:
    virtual ~WebView() = default;

    // The widget to put on screen. It belongs to the parent given to
    // WebViewBackend::createView and takes this object with it.
    virtual QWidget *widget() = 0;

    // Starts loading the address; returns at once.
    virtual void load(const QUrl &url) = 0;
};

// What the web engine module offers: one plugin object, loaded at run time.
class WebViewBackend
{
public:
    virtual ~WebViewBackend() = default;

    virtual WebView *createView(QWidget *parent) = 0;
};

#define WebViewBackend_iid "org.varnelik.WebViewBackend/1"
Q_DECLARE_INTERFACE(WebViewBackend, WebViewBackend_iid)
