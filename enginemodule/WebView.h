#pragma once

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

    // Opens the page the reader asked for: starts loading it and returns at
    // once; the keyboard goes to the page when it shows.
    virtual void openPage(const QUrl &url) = 0;

    // Gets the engine ready for the first page of the site at the address
    // (its root) without showing anything or asking any server: starts the
    // page's render process on an empty document of that site, which the
    // first real page then replaces, leaving no trace in the history.
    // Returns at once.
    virtual void warmUp(const QUrl &site) = 0;
};
