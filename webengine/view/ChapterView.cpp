#include "webengine/view/ChapterView.h"

#include "webengine/page/ChapterPage.h"
#include "webengine/page/LocalNetworkGuard.h"
#include "webengine/view/ChapterPrint.h"
#include "webengine/view/DocumentFocus.h"
#include "webengine/view/ExternalLinkPrompt.h"
#include "webengine/view/FindBar.h"
#include "webengine/view/LoadProgressBar.h"
#include "webengine/view/PageToolTip.h"
#include "webengine/view/ReadableColours.h"
#include "webengine/view/ReaderInputWatch.h"
#include "webengine/view/ReaderKeys.h"

#include <QAccessible>
#include <QChildEvent>
#include <QContextMenuEvent>
#include <QWebEngineProfile>

ChapterView::ChapterView(QWidget *parent)
    : QWebEngineView(parent)
    , m_page(new ChapterPage(QWebEngineProfile::defaultProfile(), this))
{
    setPage(m_page);
    setAccessibleName(tr("Текст главы"));
    showWindowColourBeforePaint();

    // The page's tree reaches the accessibility side a little after the
    // load: the new document is awaited for a short while, then announced.
    m_documentWait.setInterval(documentWaitStepMs);
    connect(&m_documentWait, &QTimer::timeout, this, &ChapterView::tellFocusInDocument);
    connect(m_page, &QWebEnginePage::loadFinished, this, [this] {
        m_documentWaitSteps = 0;
        if (QAccessible::isActive())
            m_documentWait.start();
    });

    // The reading comforts, one line each.
    new LoadProgressBar(m_page, this);
    new PageToolTip(this);
    new FindBar(m_page, this);
    ReaderKeys::install(this);
    new ChapterPrint(this, m_pageMenu);

    // What the page starts just after the reader's key or click is theirs
    // (the watch sees input before the view's other filters).
    connect(new ReaderInputWatch(this), &ReaderInputWatch::readerActed, m_page,
            &ChapterPage::readerActed);
    connect(m_page, &ChapterPage::handOverRequested, this,
            [this](const QUrl &url) { ExternalLinkPrompt::offer(this, url); });
}

void ChapterView::openPage(const QUrl &url)
{
    m_hasChapter = true;
    // The reader's chapters are on the book site.
    LocalNetworkGuard::setBookSite(m_page->profile(), url);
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
    // The reader's own failure page is drawn in the same palette.
    m_page->setFailureColours(ReadableColours::failurePageColours(palette()));
}

void ChapterView::showEvent(QShowEvent *event)
{
    QWebEngineView::showEvent(event);
    // A chapter just opened, or the reader came back to the chapter's tab
    // (a header click, the tab keys): the scroll keys work in the page at
    // once. A window coming back from the task bar keeps its own focus.
    if (m_focusWhenShown || (m_hasChapter && !event->spontaneous())) {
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

void ChapterView::childEvent(QChildEvent *event)
{
    QWebEngineView::childEvent(event);
    // The engine's render widget takes the keyboard for the view (it is the
    // view's focus proxy): it bears the view's name, so a screen reader that
    // follows the focus into the page says what it is.
    if (event->type() == QEvent::ChildPolished) {
        if (auto *child = qobject_cast<QWidget *>(event->child()); child && child == focusProxy()) {
            child->setAccessibleName(accessibleName());
            child->installEventFilter(this);
        }
    }
}

bool ChapterView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == focusProxy() && event->type() == QEvent::FocusIn) {
        // After Qt has told of the render widget's focus.
        QMetaObject::invokeMethod(this, &ChapterView::tellFocusInDocument, Qt::QueuedConnection);
    }
    return QWebEngineView::eventFilter(watched, event);
}

void ChapterView::tellFocusInDocument()
{
    // The keyboard is in the page: a screen reader is told the focus is on
    // the chapter's document rather than on the engine's render widget.
    const bool waiting = m_documentWait.isActive();
    const bool lastTry = waiting && ++m_documentWaitSteps >= documentWaitSteps;
    if (lastTry)
        m_documentWait.stop();
    if (!QAccessible::isActive() || !focusProxy() || !focusProxy()->hasFocus())
        return;
    if (waiting && !lastTry && !DocumentFocus::documentBears(this, title()))
        return;
    if (DocumentFocus::tell(this))
        m_documentWait.stop();
}

void ChapterView::warmUp(const QUrl &site)
{
    LocalNetworkGuard::setBookSite(m_page->profile(), site);
    m_page->warmUp(site);
}

void ChapterView::contextMenuEvent(QContextMenuEvent *event)
{
    m_pageMenu.exec(this, event->globalPos());
}
