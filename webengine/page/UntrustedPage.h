#pragma once

#include <QWebEnginePage>

// A page of a site the program does not control: what it may do, set and
// refused at once in one place, in the order docs/untrusted-pages.md lists
// them. Its loads are ChapterPage's; which addresses it may lead to,
// NavigationPolicy's; its requests, LocalNetworkGuard's; its render
// process, PageProcessGuard's; site storage and the engine's switches,
// WebEngineBackend's.
class UntrustedPage : public QWebEnginePage
{
    Q_OBJECT

public:
    UntrustedPage(QWebEngineProfile *profile, QObject *parent);

protected:
    void javaScriptAlert(const QUrl &securityOrigin, const QString &message) override;
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &message) override;
    bool javaScriptPrompt(const QUrl &securityOrigin, const QString &message,
                          const QString &defaultValue, QString *result) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList &oldFiles,
                            const QStringList &acceptedMimeTypes) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                  int lineNumber, const QString &sourceID) override;

private:
    void applySettingsAndRefusals();
};
