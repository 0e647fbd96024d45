#include "webengine/ChapterView.h"

#include "webengine/ChapterPage.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QWebEngineProfile>

ChapterView::ChapterView(QWidget *parent)
    : QWebEngineView(parent)
    , m_page(new ChapterPage(QWebEngineProfile::defaultProfile(), this))
{
    setPage(m_page);
}

void ChapterView::load(const QUrl &url)
{
    m_page->loadChapter(url);
}

void ChapterView::warmUp()
{
    m_page->warmUp();
}

void ChapterView::contextMenuEvent(QContextMenuEvent *event)
{
    // Offer only what works in a single-view reader that saves nothing.
    static const QList<QWebEnginePage::WebAction> offered = {
        QWebEnginePage::Back,          QWebEnginePage::Forward,
        QWebEnginePage::Reload,        QWebEnginePage::Copy,
        QWebEnginePage::Cut,           QWebEnginePage::Paste,
        QWebEnginePage::Undo,          QWebEnginePage::Redo,
        QWebEnginePage::SelectAll,     QWebEnginePage::CopyLinkToClipboard,
        QWebEnginePage::CopyImageToClipboard, QWebEnginePage::CopyImageUrlToClipboard,
        QWebEnginePage::PasteAndMatchStyle,
    };
    QMenu menu(this);
    for (QWebEnginePage::WebAction action : offered) {
        QAction *item = pageAction(action);
        if (item && item->isEnabled() && item->isVisible())
            menu.addAction(item);
    }
    if (menu.isEmpty())
        return;
    menu.exec(event->globalPos());
}
