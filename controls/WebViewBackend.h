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

    // Gets the engine ready for the first page of the site at the address
    // (its root) without showing anything or asking any server: starts the
    // page's render process on an empty document of that site, which the
    // first real page then replaces, leaving no trace in the history.
    // Returns at once.
    virtual void warmUp(const QUrl &site) = 0;
};

// What the web engine module offers: one plugin object, loaded at run time.
class WebViewBackend
{
public:
    virtual ~WebViewBackend() = default;

    // Starts the engine itself, if it has not started: its browser side and
    // helper processes. Holds the calling thread for a while (tens of
    // milliseconds); views made afterwards come at once. createView starts
    // it too.
    virtual void startEngine() = 0;

    virtual WebView *createView(QWidget *parent) = 0;
};

#define WebViewBackend_iid "org.varnelik.WebViewBackend/2"
Q_DECLARE_INTERFACE(WebViewBackend, WebViewBackend_iid)
