#include "webengine/page/UntrustedPage.h"

#include "webengine/page/PermissionRequests.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineProfile>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineSettings>

UntrustedPage::UntrustedPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
    applySettingsAndRefusals();
}

void UntrustedPage::applySettingsAndRefusals()
{
    QWebEngineSettings *page = settings();
    // The engine's default, ISO-8859-1, garbles an undeclared UTF-8 page; its
    // detector still recognises undeclared windows-1251.
    page->setDefaultTextEncoding(QStringLiteral("utf-8"));
    // Failed loads get our own page in Russian instead of the engine's.
    page->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    // window.open only in answer to a click (the engine then allows one).
    page->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    // Location, notifications, camera, microphone, screen, mouse lock: a
    // chapter needs none, and an unanswered request would wait for ever.
    PermissionRequests::refuseAll(this);
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
            [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
            [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::fullScreenRequested, this,
            [](QWebEngineFullScreenRequest request) { request.reject(); });
    // Said explicitly: acceptNavigationRequest is asked about another
    // program's address only after a click in the page; a script that runs
    // on its own never gets that far.
    page->setUnknownUrlSchemePolicy(QWebEngineSettings::AllowUnknownUrlSchemesFromUserInteraction);
    // A chapter is text and pictures. What it does not need stays off, said
    // here rather than left to defaults that differ between Qt versions and
    // graphics set-ups: WebGL and the accelerated canvas hand page data to
    // the graphics driver (today they are off only because the engine draws
    // in software); plugins and the PDF viewer are code a chapter never runs.
    page->setAttribute(QWebEngineSettings::WebGLEnabled, false);
    page->setAttribute(QWebEngineSettings::Accelerated2dCanvasEnabled, false);
    page->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    page->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    // WebRTC may offer the page only the interface that reaches the public
    // network, never the reader's local addresses.
    page->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
    // Local documents (none is ever shown) may reach neither the network
    // nor the reader's files.
    page->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    page->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    // Nothing is ever saved. Cancelling says so to the engine at once rather
    // than leaving it to notice that nobody accepted. Downloads belong to
    // the profile, which every page shares: each page cancels what comes.
    connect(profile(), &QWebEngineProfile::downloadRequested, this,
            [](QWebEngineDownloadRequest *download) {
                if (download->state() == QWebEngineDownloadRequest::DownloadRequested)
                    download->cancel();
            });
    // No local or session storage: nothing a page stores stays with the
    // reader (see WebEngineBackend for the rest of site storage).
    page->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    // No login: a null authenticator cancels the request at once, and the
    // engine shows the answer the site sent with it, if any; it would
    // otherwise try again and again with empty credentials.
    connect(this, &QWebEnginePage::authenticationRequired, this,
            [](const QUrl &, QAuthenticator *authenticator) { *authenticator = QAuthenticator(); });
    connect(this, &QWebEnginePage::proxyAuthenticationRequired, this,
            [](const QUrl &, QAuthenticator *authenticator, const QString &) {
                *authenticator = QAuthenticator();
            });
    // The reader shows no page icons: the engine would ask every site for
    // one, a request that competes with the chapter's own on its first load.
    page->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    page->setAttribute(QWebEngineSettings::TouchIconsEnabled, false);
}

// Page scripts get no box: an alert is dropped, a confirm or prompt answered
// "cancel". Leaving the page is always allowed, so a beforeunload handler
// never keeps the chapter the reader chose from loading: Qt WebEngine asks
// about leaving a page through javaScriptConfirm, with a text of its own.
void UntrustedPage::javaScriptAlert(const QUrl &, const QString &) { }

bool UntrustedPage::javaScriptConfirm(const QUrl &, const QString &message)
{
    return message
        == QCoreApplication::translate(
               "QWebEnginePage",
               "Are you sure you want to leave this page? Changes that you made may not be saved.");
}

bool UntrustedPage::javaScriptPrompt(const QUrl &, const QString &, const QString &, QString *)
{
    return false;
}

QWebEnginePage *UntrustedPage::createWindow(WebWindowType)
{
    // A link that asks for a new window opens here: the reader has one view.
    return this;
}

QStringList UntrustedPage::chooseFiles(FileSelectionMode, const QStringList &, const QStringList &)
{
    // A chapter page gets no file of the reader's: no file dialog opens.
    return {};
}

void UntrustedPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int,
                                             const QString &)
{
    // What a page writes to its console is the page's affair: the engine
    // would print it on the reader's standard error, control characters and
    // floods included.
}
