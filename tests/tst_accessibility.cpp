// What a screen reader hears: the names and roles of the tabs, the pages,
// the chapter buttons, the web view and the find bar, and the order in
// which Tab walks through the content tab.

#include "ReaderTestCase.h"
#include "ReaderTestSupport.h"
#include "Unit2.h"

#include <QAccessible>
#include <QApplication>
#include <QTabBar>
#include <QTest>
#include <QWebEngineView>

#include <memory>

using namespace ReaderTest;

namespace {

// How to reach one accessible object of the window from the form.
using Locator = std::function<QAccessibleInterface *(const TForm2 &)>;

QAccessibleInterface *of(QObject *object)
{
    return QAccessible::queryAccessibleInterface(object);
}

QAccessibleInterface *tabHeader(const TForm2 &form, int index)
{
    QAccessibleInterface *bar = of(form.TabControl1->tabBar());
    return bar ? bar->child(index) : nullptr;
}

QWidget *findBarPart(const TForm2 &form, const char *name)
{
    QWebEngineView *view = engineView(form);
    return view ? view->parentWidget()->findChild<QWidget *>(QLatin1String(name)) : nullptr;
}

} // namespace

Q_DECLARE_METATYPE(Locator)

class AccessibilityTest : public ReaderTestCase
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void namesAndRoles_data();
    void namesAndRoles();
    void tabWalksTheContentTab();

private:
    void openFirstChapter();

};

void AccessibilityTest::initTestCase()
{
    QVERIFY(startBookSite());
    m_site.setChapterPages();
}

void AccessibilityTest::init()
{
    QVERIFY(showNewReader());
}

void AccessibilityTest::cleanup()
{
    QVERIFY(closeReader());
}

void AccessibilityTest::openFirstChapter()
{
    QTest::mouseClick(m_form->Button1, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(elementText(engineView(*m_form), QStringLiteral("chapter")),
                              QStringLiteral("Глава 1"), 15000);
}

void AccessibilityTest::namesAndRoles_data()
{
    QTest::addColumn<Locator>("locate");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QAccessible::Role>("role");

    // The header row is named after its current tab; a chapter is open.
    QTest::addRow("tab headers")
        << Locator([](const TForm2 &f) { return of(f.TabControl1->tabBar()); })
        << QStringLiteral("Содержание") << QAccessible::PageTabList;
    QTest::addRow("contents tab header")
        << Locator([](const TForm2 &f) { return tabHeader(f, 0); })
        << QStringLiteral("Оглавление") << QAccessible::PageTab;
    QTest::addRow("content tab header")
        << Locator([](const TForm2 &f) { return tabHeader(f, 1); })
        << QStringLiteral("Содержание") << QAccessible::PageTab;
    QTest::addRow("contents page")
        << Locator([](const TForm2 &f) { return of(f.TabItem1); })
        << QStringLiteral("Оглавление") << QAccessible::Client;
    QTest::addRow("content page")
        << Locator([](const TForm2 &f) { return of(f.TabItem2); })
        << QStringLiteral("Содержание") << QAccessible::Client;

    const QList<QPair<TButton *Ui::TForm2::*, QString>> buttons = {
        {&Ui::TForm2::Button1, QStringLiteral("Знакомство с программной средой Delphi")},
        {&Ui::TForm2::Button2, QStringLiteral("Стандартные компоненты")},
        {&Ui::TForm2::Button3, QStringLiteral("Компоненты закладки Additional")},
        {&Ui::TForm2::Button4, QStringLiteral("Закладка компонент Win32.")},
        {&Ui::TForm2::Button5, QStringLiteral("Закладка компонент Win3.1")},
        {&Ui::TForm2::Button6, QStringLiteral("Вкладка System")},
        {&Ui::TForm2::Button7, QStringLiteral("Вкладка Dialogs")},
        {&Ui::TForm2::Button8, QStringLiteral("Вкладка Samples")},
        {&Ui::TForm2::Button9, QStringLiteral("Работа с БД")},
        {&Ui::TForm2::Button10, QStringLiteral("Разные")},
        {&Ui::TForm2::Button11, QStringLiteral("Вкладка IndyClients")},
    };
    int row = 0;
    for (const auto &[button, caption] : buttons) {
        QTest::addRow("Button%d", ++row)
            << Locator([button = button](const TForm2 &f) { return of(f.*button); }) << caption
            << QAccessible::Button;
    }

    QTest::addRow("web view")
        << Locator([](const TForm2 &f) { return of(engineView(f)); })
        << QStringLiteral("Текст главы") << QAccessible::Client;
    QTest::addRow("find text")
        << Locator([](const TForm2 &f) { return of(findBarPart(f, "FindText")); })
        << QStringLiteral("Найти") << QAccessible::EditableText;
    QTest::addRow("find bar")
        << Locator([](const TForm2 &f) { return of(findBarPart(f, "FindBar")); })
        << QStringLiteral("Поиск в тексте главы") << QAccessible::Client;
}

void AccessibilityTest::namesAndRoles()
{
    QFETCH(Locator, locate);
    QFETCH(QString, name);
    QFETCH(QAccessible::Role, role);

    openFirstChapter();
    QAccessibleInterface *accessible = locate(*m_form);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QCOMPARE(accessible->role(), role);
}

void AccessibilityTest::tabWalksTheContentTab()
{
    openFirstChapter();
    QWebEngineView *view = engineView(*m_form);
    QTRY_VERIFY(view->focusProxy() && view->focusProxy()->hasFocus());

    // Open the find bar, then walk from the tab headers: page, then the bar.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    QTabBar *headers = m_form->TabControl1->tabBar();
    headers->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(headers->hasFocus());

    const QList<QWidget *> expected = {
        view->focusProxy(),
        findBarPart(*m_form, "FindText"),
        findBarPart(*m_form, "FindPrevious"),
        findBarPart(*m_form, "FindNext"),
        findBarPart(*m_form, "FindClose"),
    };
    for (QWidget *next : expected) {
        QVERIFY(next);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Tab in the page moves through its links first; the fixture has none.
        QTRY_COMPARE(QApplication::focusWidget(), next);
    }
}

QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
