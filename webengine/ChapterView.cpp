#include "webengine/ChapterView.h"

#include "webengine/ChapterPage.h"
#include "webengine/FindBar.h"
#include "webengine/LoadProgressBar.h"
#include "webengine/ReaderKeys.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QWebEngineProfile>

ChapterView::ChapterView(QWidget *parent)
    : QWebEngineView(parent)
    , m_page(new ChapterPage(QWebEngineProfile::defaultProfile(), this))
{
    setPage(m_page);
    setAccessibleName(tr("Текст главы"));
    showWindowColourBeforePaint();

    new LoadProgressBar(m_page, this);
    ReaderKeys::install(this, new FindBar(m_page, this));
}

void ChapterView::load(const QUrl &url)
{
    m_page->loadChapter(url);
    // The reader opened a chapter to read it: the keyboard goes to the page
    // now if it shows, or as soon as its tab comes up.
    if (isVisible())
        setFocus(Qt::OtherFocusReason);
    else
        m_focusWhenShown = true;
}

void ChapterView::showWindowColourBeforePaint()
{
    // Until a page paints its own background the engine fills the view with
    // this colour; white would flash in a window of another colour.
    m_page->setBackgroundColor(palette().color(QPalette::Window));
}

void ChapterView::showEvent(QShowEvent *event)
{
    QWebEngineView::showEvent(event);
    if (m_focusWhenShown) {
        m_focusWhenShown = false;
        setFocus(Qt::OtherFocusReason);
    }
}

void ChapterView::changeEvent(QEvent *event)
{
    QWebEngineView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        showWindowColourBeforePaint();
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
