#include "webengine/view/ChapterPrint.h"

#include "webengine/view/PageMenu.h"

#include <QAction>
#include <QPrintDialog>
#include <QPrinter>
#include <QWebEngineView>

ChapterPrint::ChapterPrint(QWebEngineView *view, PageMenu &menu)
    : QObject(view)
    , m_view(view)
    , m_action(new QAction(tr("Печать…"), this))
    , m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    // The key works as the view's other keys do (ViewShortcut): wherever
    // the keyboard is in the window, while the view shows.
    m_action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    m_action->setShortcutContext(Qt::WindowShortcut);
    m_action->setShortcutVisibleInContextMenu(true);
    view->addAction(m_action);
    menu.addReaderAction(m_action);
    connect(m_action, &QAction::triggered, this, &ChapterPrint::start);

    connect(view, &QWebEngineView::printFinished, this, &ChapterPrint::finish);
    connect(view, &QWebEngineView::pdfPrintingFinished, this, &ChapterPrint::finish);
}

// The dialog holds the printer: it goes first.
ChapterPrint::~ChapterPrint()
{
    delete m_dialog;
}

void ChapterPrint::start()
{
    if (m_state != State::Idle)
        return;
    auto *dialog = new QPrintDialog(m_printer.get(), m_view->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, &ChapterPrint::print);
    connect(dialog, &QDialog::rejected, this, [this] { setState(State::Idle); });
    m_dialog = dialog;
    setState(State::Choosing);
    // Modal to the window, without an event loop of its own.
    dialog->open();
}

void ChapterPrint::print()
{
    setState(State::Printing);
    // To a PDF file the engine writes its own document, which keeps the
    // page's text as text; onto a printer it draws the pages it laid out.
    if (m_printer->outputFormat() == QPrinter::PdfFormat && !m_printer->outputFileName().isEmpty())
        m_view->printToPdf(m_printer->outputFileName(), m_printer->pageLayout(),
                           m_printer->pageRanges());
    else
        m_view->print(m_printer.get());
}

void ChapterPrint::finish()
{
    if (m_state == State::Printing)
        setState(State::Idle);
}

void ChapterPrint::setState(State state)
{
    m_state = state;
    m_action->setEnabled(state == State::Idle);
}
