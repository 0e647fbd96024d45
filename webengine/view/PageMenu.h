#pragma once

#include <QList>
#include <QPointer>
#include <QWebEngineContextMenuRequest>
#include <QWebEnginePage>

class QAction;
class QPoint;
class QWebEngineView;

// The page's context menu. Of the engine's actions it offers only what
// applies to what is under the pointer, and only what works in a reader
// with one view that saves nothing; on the page itself (away from links,
// images, selections and fields) it offers the reader's own actions too,
// after the engine's.
class PageMenu
{
public:
    struct Target
    {
        bool onLink = false;
        bool onImage = false;
        bool editable = false;
        bool hasSelection = false;
        QWebEngineContextMenuRequest::EditFlags editFlags;
    };

    static Target targetOf(const QWebEngineContextMenuRequest &request);
    static QList<QWebEnginePage::WebAction> actionsFor(const Target &target);
    static bool isPageItself(const Target &target);

    // Offers one of the reader's own actions, which its owner keeps.
    void addReaderAction(QAction *action);

    // Shows the menu for the view's last context menu request at the
    // pointer, if anything applies; returns when it has closed.
    void exec(QWebEngineView *view, const QPoint &globalPos) const;

private:
    QList<QPointer<QAction>> m_readerActions;
};
