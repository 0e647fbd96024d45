#pragma once

#include <QtPlugin>

class QWidget;
class WebView;

// What the web engine module offers: one plugin object, loaded at run time
// (EngineModule::backend).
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

// The interface's name and version: a module built for another version is
// not taken for this one (its plugin object casts to no WebViewBackend).
// Raise the version whenever WebView or WebViewBackend changes.
#define WebViewBackend_iid "org.varnelik.WebViewBackend/3"
Q_DECLARE_INTERFACE(WebViewBackend, WebViewBackend_iid)
