// Printing the chapter: Ctrl+P and the page menu open the system's print
// dialog in Russian, over the window; the engine lays the page out for
// paper; one print at a time; the dialog goes with the window. The words
// of the printed chapter are read back from the PDF file with pdftotext.

#include "QtTranslations.h"
#include "ReaderTestCase.h"
#include "TestWaits.h"
#include "Unit2.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPrintDialog>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

using namespace ReaderTest;

namespace {

constexpr int patientMs = 30000;

// A chapter with a part shown only on screen: what reaches the paper is the
// page laid out for print.
const QByteArray printFixture =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Глава 4</title>"
    "<style>@media print { .screen { display: none } }</style></head><body>"
    "<h1 id=\"chapter\">Глава 4</h1><p id=\"text\">Компоненты формы и их свойства.</p>"
    "<p class=\"screen\">Только на экране.</p></body></html>";

QList<QPrintDialog *> printDialogs()
{
    QList<QPrintDialog *> dialogs;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QPrintDialog *>(widget); dialog && dialog->isVisible())
            dialogs.append(dialog);
    }
    return dialogs;
}

QString pdfText(const QString &path)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(patientMs) || pdftotext.exitCode() != 0)
        return QString();
    return QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
}

} // namespace

class PrintTest : public ReaderTestCase
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void printsTheChapterToAPdfFile();
    void pageMenuOffersPrinting();
    void onePrintAtATime();
    void dialogGoesWithTheWindow();

private:
    QWebEngineView *view() const { return engineView(*m_form); }
    void pressPrintKey() { QTest::keyClick(view()->focusProxy(), Qt::Key_P, Qt::ControlModifier); }
    QPrintDialog *waitForPrintDialog();
};

void PrintTest::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed: scripts/install-deps.sh test");
    // As the program does.
    QtTranslations::installRussian();
    ReaderTestCase::initTestCase();
}

void PrintTest::init()
{
    ReaderTestCase::init();
    m_site.setPage(BookSiteServer::chapterPath(4), printFixture);
    openChapter(*m_form, 4);
    QTRY_COMPARE_WITH_TIMEOUT(elementText(view(), QStringLiteral("chapter")),
                              QStringLiteral("Глава 4"), patientMs);
}

QPrintDialog *PrintTest::waitForPrintDialog()
{
    if (!QTest::qWaitFor([] { return !printDialogs().isEmpty(); }, patientMs))
        return nullptr;
    return printDialogs().constFirst();
}

void PrintTest::printsTheChapterToAPdfFile()
{
    pressPrintKey();
    QPrintDialog *dialog = waitForPrintDialog();
    QVERIFY(dialog);
    // Qt's own dialog, in Russian, over the reader's window.
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Печать"));
    QCOMPARE(dialog->parentWidget(), m_form.get());
    QCOMPARE(dialog->windowModality(), Qt::WindowModal);

    // Without a printer, the dialog still offers a PDF file.
    auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers"));
    auto *fileName = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
    QVERIFY(printers && fileName);
    const int toFile = printers->count() - 1;
    printers->setCurrentIndex(toFile);
    QVERIFY(fileName->isEnabled());
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("глава.pdf"));
    fileName->setText(path);

    QSignalSpy printed(view(), &QWebEngineView::pdfPrintingFinished);
    dialog->accept();
    QTRY_COMPARE_WITH_TIMEOUT(printed.count(), 1, patientMs);
    QCOMPARE(printed.constFirst().at(0).toString(), path);
    QVERIFY(printed.constFirst().at(1).toBool());

    const QString text = pdfText(path);
    QVERIFY2(text.contains(QStringLiteral("Глава 4")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Компоненты формы и их свойства.")), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("Только на экране")), qPrintable(text));

    // Done: the next Ctrl+P opens the dialog again.
    pressPrintKey();
    QVERIFY(waitForPrintDialog());
    printDialogs().constFirst()->reject();
}

void PrintTest::pageMenuOffersPrinting()
{
    // The menu runs until it closes: it is looked into from a timer.
    QString offered;
    QTimer look;
    look.setInterval(20);
    connect(&look, &QTimer::timeout, this, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        look.stop();
        for (QAction *item : menu->actions()) {
            if (item->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_P)) {
                offered = item->text();
                // Triggered once the menu has closed, as a chosen item is.
                QTimer::singleShot(0, item, &QAction::trigger);
            }
        }
        menu->close();
    });
    look.start();
    const std::optional<QPoint> text = elementCentre(view(), QStringLiteral("text"));
    QVERIFY(text);
    QTest::mouseClick(view()->focusProxy(), Qt::RightButton, Qt::NoModifier, *text);
    QTRY_VERIFY_WITH_TIMEOUT(!look.isActive(), patientMs);
    QCOMPARE(offered, QStringLiteral("Печать…"));
    QPrintDialog *dialog = waitForPrintDialog();
    QVERIFY(dialog);
    dialog->reject();
}

void PrintTest::onePrintAtATime()
{
    pressPrintKey();
    QPointer<QPrintDialog> first = waitForPrintDialog();
    QVERIFY(first);
    // The dialog keeps the window's input from the reader; even a key that
    // reaches the page opens no second one.
    pressPrintKey();
    QTest::qWait(quietPeriodMs);
    QCOMPARE(printDialogs(), QList<QPrintDialog *>{first});

    first->reject();
    QTRY_VERIFY(first.isNull());
    // The window's shortcuts answer once it is active again, as the
    // reader sees it after the dialog; on a busy machine that takes a while.
    QVERIFY(QTest::qWaitForWindowActive(view()->window()));
    pressPrintKey();
    QVERIFY(waitForPrintDialog());
    QCOMPARE(printDialogs().count(), 1);
    printDialogs().constFirst()->reject();
}

void PrintTest::dialogGoesWithTheWindow()
{
    pressPrintKey();
    QPointer<QPrintDialog> dialog = waitForPrintDialog();
    QVERIFY(dialog);
    QVERIFY(closeReader());
    QVERIFY(dialog.isNull());
    QVERIFY(printDialogs().isEmpty());
}

QTEST_MAIN(PrintTest)
#include "tst_print.moc"
