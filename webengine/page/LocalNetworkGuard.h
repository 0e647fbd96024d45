#pragma once

#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

class QWebEngineProfile;

// Keeps every page of a profile off the reader's own machine and network:
// asked about each request a page makes (navigations, frames, forms,
// scripts, images, WebSockets), it refuses those RequestPolicy refuses.
// It learns the book site from the pages the reader opens, so that a book
// site on the reader's machine (the sample book, the tests) stays
// reachable, its host and port only.
class LocalNetworkGuard : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT

public:
    // Puts a guard on the profile, once; it belongs to the profile.
    static void install(QWebEngineProfile *profile);
    // Tells the profile's guard the address of a page the reader opens on
    // the book site (its root or a chapter).
    static void setBookSite(QWebEngineProfile *profile, const QUrl &address);

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

Q_SIGNALS:
    // Told of every request it refuses, with the address asked for.
    void refused(const QUrl &url);

private:
    explicit LocalNetworkGuard(QWebEngineProfile *profile);

    QUrl m_bookSite;
};
