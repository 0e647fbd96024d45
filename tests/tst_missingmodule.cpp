// A reader whose web engine module cannot be found or loaded still starts,
// still opens chapters as far as the window goes, and says in the web view
// what is wrong instead of showing nothing.

#include "WindowTestSupport.h"
#include "Unit2.h"

#include <QLabel>
#include <QTest>

#include <memory>

using namespace ReaderTest;

class MissingModuleTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void chapterOpensWithAMessageInPlaceOfThePage();
};

void MissingModuleTest::initTestCase()
{
    QVERIFY(withoutEngineModule());
}

void MissingModuleTest::chapterOpensWithAMessageInPlaceOfThePage()
{
    TForm2 form(bookRoot);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    openChapter(form, 2);

    QCOMPARE(form.TabControl1->currentIndex(), 1);
    QVERIFY(form.Button2->isHidden());
    QCOMPARE(form.WebBrowser1->viewWidget(), nullptr);
    auto *message = form.WebBrowser1->findChild<QLabel *>();
    QVERIFY(message);
    QVERIFY(message->isVisible());
    QVERIFY2(
        message->text().startsWith(QStringLiteral("Не удалось загрузить модуль веб-просмотра")),
        qPrintable(message->text()));

    // The window goes on working: another chapter, the headers.
    clickTabHeader(form, 0);
    QCOMPARE(form.Button1->y(), 0);
    openChapter(form, 1);
    QVERIFY(form.Button1->isHidden());
    QCOMPARE(form.TabControl1->currentIndex(), 1);
}

QTEST_MAIN(MissingModuleTest)
#include "tst_missingmodule.moc"
