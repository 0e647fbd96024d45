// What a screen reader hears and a keyboard reader meets: the names and
// roles of the tabs, the pages, the chapter buttons, the web view, the find
// bar and the progress bar, all in the tree under their tab; the order in
// which Tab walks through the content tab; Enter on a chapter button; where
// the focus goes; the find bar's count; Qt's own texts and the
// page's menu in Russian, offering what applies; the failure page in the
// desktop's palette, readable.

#include "QtTranslations.h"
#include "ReaderTestCase.h"
#include "WindowTestSupport.h"
#include "TestWaits.h"
#include "Unit2.h"
#include "webengine/view/PageMenu.h"
#include "webengine/view/ReadableColours.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QRegularExpression>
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

bool hasLatinLetters(const QString &text)
{
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    return text.contains(latin);
}

QByteArray failingChapter()
{
    return {};
}

} // namespace

Q_DECLARE_METATYPE(Locator)
Q_DECLARE_METATYPE(PageMenu::Target)

class AccessibilityTest : public ReaderTestCase
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void namesAndRoles_data();
    void namesAndRoles();
    void readerPartsAreInTheTreeUnderTheContentTab();
    void currentTabIsSelected();
    void tabWalksTheContentTab();
    void enterOpensTheFocusedChapter_data();
    void enterOpensTheFocusedChapter();
    void hiddenButtonsGetNoFocus();
    void findCountIsToldAsItChanges();
    void qtTextsAreRussian();
    void pageMenuOffersWhatApplies_data();
    void pageMenuOffersWhatApplies();
    void readableColours_data();
    void readableColours();
    void failurePageFollowsTheDesktopPalette_data();
    void failurePageFollowsTheDesktopPalette();

private:
    void openFirstChapter();

    QPalette m_startPalette;
};

void AccessibilityTest::initTestCase()
{
    // As the program does, before the engine starts.
    QtTranslations::installRussian();
    QVERIFY(startBookSite());
    m_site.setChapterPages();
    m_startPalette = QApplication::palette();
}

void AccessibilityTest::init()
{
    resetBookSite();
    QVERIFY(showNewReader());
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

void AccessibilityTest::cleanup()
{
    QVERIFY(closeReader());
    QApplication::setPalette(m_startPalette);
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
    QTest::addRow("tab headers") << Locator(
        [](const TForm2 &f) { return of(f.TabControl1->tabBar()); })
                                 << QStringLiteral("Содержание") << QAccessible::PageTabList;
    QTest::addRow("contents tab header") << Locator([](const TForm2 &f) { return tabHeader(f, 0); })
                                         << QStringLiteral("Оглавление") << QAccessible::PageTab;
    QTest::addRow("content tab header") << Locator([](const TForm2 &f) { return tabHeader(f, 1); })
                                        << QStringLiteral("Содержание") << QAccessible::PageTab;
    QTest::addRow("contents page") << Locator([](const TForm2 &f) { return of(f.TabItem1); })
                                   << QStringLiteral("Оглавление") << QAccessible::Client;
    QTest::addRow("content page") << Locator([](const TForm2 &f) { return of(f.TabItem2); })
                                  << QStringLiteral("Содержание") << QAccessible::Client;

    const QList<QPair<TButton * Ui::TForm2::*, QString>> buttons = {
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

    QTest::addRow("web view") << Locator([](const TForm2 &f) { return of(engineView(f)); })
                              << QStringLiteral("Текст главы") << QAccessible::Client;
    QTest::addRow("find text") << Locator(
        [](const TForm2 &f) { return of(findBarPart(f, "FindText")); })
                               << QStringLiteral("Найти") << QAccessible::EditableText;
    QTest::addRow("find bar") << Locator(
        [](const TForm2 &f) { return of(findBarPart(f, "FindBar")); })
                              << QStringLiteral("Поиск в тексте главы") << QAccessible::Client;
    QTest::addRow("progress bar") << Locator(
        [](const TForm2 &f) { return of(findBarPart(f, "LoadProgress")); })
                                  << QStringLiteral("Загрузка главы") << QAccessible::ProgressBar;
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

void AccessibilityTest::readerPartsAreInTheTreeUnderTheContentTab()
{
    openFirstChapter();
    QAccessibleInterface *contentTab = of(m_form->TabItem2);
    for (const char *name : {"FindBar", "FindText", "FindMatches", "FindNext", "LoadProgress"}) {
        // Walking up, each step is listed by its parent, up to the tab.
        QAccessibleInterface *part = of(findBarPart(*m_form, name));
        QVERIFY2(part, name);
        QAccessibleInterface *step = part;
        while (step && step->object() != contentTab->object()) {
            QAccessibleInterface *parent = step->parent();
            QVERIFY2(parent && parent->indexOfChild(step) >= 0, name);
            step = parent;
        }
        QVERIFY2(step, name);
    }
}

void AccessibilityTest::currentTabIsSelected()
{
    const auto selected = [this] {
        QList<bool> states;
        for (int index = 0; index < 2; ++index) {
            QAccessibleInterface *header = tabHeader(*m_form, index);
            states.append(header && header->state().selectable && header->state().selected);
        }
        return states;
    };
    QCOMPARE(selected(), (QList<bool>{true, false}));
    openFirstChapter();
    QCOMPARE(selected(), (QList<bool>{false, true}));

    // A header is pressed as a screen reader presses it: at once.
    QAccessibleInterface *contentsHeader = tabHeader(*m_form, 0);
    QVERIFY(contentsHeader);
    QAccessibleActionInterface *press = contentsHeader->actionInterface();
    QVERIFY(press);
    press->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(m_form->TabControl1->currentIndex(), 0);
    QCOMPARE(selected(), (QList<bool>{true, false}));
    // Each header is listed by its row, and the scroll buttons after them.
    QAccessibleInterface *row = of(m_form->TabControl1->tabBar());
    QCOMPARE(row->indexOfChild(tabHeader(*m_form, 1)), 1);
    QVERIFY(row->childCount() >= 2);
}

void AccessibilityTest::enterOpensTheFocusedChapter_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("opens");

    QTest::addRow("Enter") << Qt::Key_Return << Qt::KeyboardModifiers() << true;
    QTest::addRow("keypad Enter") << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                  << true;
    QTest::addRow("Space") << Qt::Key_Space << Qt::KeyboardModifiers() << true;
    QTest::addRow("Shift+Enter") << Qt::Key_Return << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                 << false;
    QTest::addRow("Ctrl+Enter") << Qt::Key_Return << Qt::KeyboardModifiers(Qt::ControlModifier)
                                << false;
    QTest::addRow("Alt+keypad Enter")
        << Qt::Key_Enter << (Qt::KeypadModifier | Qt::AltModifier) << false;
}

void AccessibilityTest::enterOpensTheFocusedChapter()
{
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, opens);

    TButton *button = m_form->Button3;
    button->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(button->hasFocus());
    QTest::keyClick(button, key, modifiers);
    if (opens) {
        // The same three steps as a click: the page, the slide, the button gone.
        QTRY_COMPARE_WITH_TIMEOUT(elementText(engineView(*m_form), QStringLiteral("chapter")),
                                  QStringLiteral("Глава 3"), 15000);
        QCOMPARE(m_form->TabControl1->currentIndex(), 1);
        QTRY_VERIFY(button->isHidden());
        QCOMPARE(m_site.requests(), QStringList{BookSiteServer::chapterPath(3)});
    } else {
        QTest::qWait(quietPeriodMs);
        QCOMPARE(m_form->TabControl1->currentIndex(), 0);
        QVERIFY(!button->isHidden());
        QVERIFY(m_site.requests().isEmpty());
    }
}

void AccessibilityTest::hiddenButtonsGetNoFocus()
{
    // Opened with Space, so the keyboard was on its button.
    m_form->Button1->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(m_form->Button1->hasFocus());
    QTest::keyClick(m_form->Button1, Qt::Key_Space);
    QTRY_COMPARE_WITH_TIMEOUT(elementText(engineView(*m_form), QStringLiteral("chapter")),
                              QStringLiteral("Глава 1"), 15000);
    QTRY_VERIFY(m_form->Button1->isHidden());
    // Not even remembered as the contents tab's last focus.
    QVERIFY(m_form->TabItem1->focusWidget() != m_form->Button1);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(m_form->TabControl1->currentIndex(), 0);
    QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->isVisible());
    QVERIFY(QApplication::focusWidget() != m_form->Button1);
    QVERIFY(!m_form->Button1->hasFocus());
}

void AccessibilityTest::findCountIsToldAsItChanges()
{
    m_site.setPage(
        BookSiteServer::chapterPath(1),
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>1</title></head><body>"
        "<p id=\"chapter\">Глава 1</p><p>кот и кот</p></body></html>");
    openFirstChapter();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    auto *field = qobject_cast<QLineEdit *>(findBarPart(*m_form, "FindText"));
    QTRY_VERIFY(field && field->hasFocus());
    // The count's accessible name is what it says, and the field, where the
    // keyboard stays, describes itself by it. (That the change is announced
    // is seen by the screen-reader test, over the real bridge.)
    QAccessibleInterface *count = of(findBarPart(*m_form, "FindMatches"));
    QVERIFY(count);
    field->setText(QStringLiteral("кот"));
    Q_EMIT field->textEdited(field->text());
    QTRY_COMPARE(count->text(QAccessible::Name), QStringLiteral("Совпадение 1 из 2"));
    QTest::keyClick(field, Qt::Key_Return);
    QTRY_COMPARE(count->text(QAccessible::Name), QStringLiteral("Совпадение 2 из 2"));
    QCOMPARE(of(field)->text(QAccessible::Description), QStringLiteral("Совпадение 2 из 2"));
    field->setText(QStringLiteral("жираф"));
    Q_EMIT field->textEdited(field->text());
    QTRY_COMPARE(count->text(QAccessible::Name), QStringLiteral("Не найдено"));
}

void AccessibilityTest::qtTextsAreRussian()
{
    openFirstChapter();
    QWebEngineView *view = engineView(*m_form);
    for (QWebEnginePage::WebAction action :
         {QWebEnginePage::Back, QWebEnginePage::Forward, QWebEnginePage::Reload,
          QWebEnginePage::Copy, QWebEnginePage::Paste, QWebEnginePage::Undo,
          QWebEnginePage::SelectAll, QWebEnginePage::CopyLinkToClipboard,
          QWebEnginePage::CopyImageToClipboard, QWebEnginePage::CopyImageUrlToClipboard}) {
        const QString text = view->pageAction(action)->text();
        QVERIFY2(!text.isEmpty() && !hasLatinLetters(text), qPrintable(text));
    }
    // The tab bar's scroll buttons, and the text field's own menu.
    QAccessibleInterface *headers = of(m_form->TabControl1->tabBar());
    for (int index = 0; index < headers->childCount(); ++index) {
        const QString name = headers->child(index)->text(QAccessible::Name);
        QVERIFY2(!hasLatinLetters(name), qPrintable(name));
    }
    QCOMPARE(QCoreApplication::translate("QLineEdit", "&Copy"), QStringLiteral("&Копировать"));
}

void AccessibilityTest::pageMenuOffersWhatApplies_data()
{
    using Flag = QWebEngineContextMenuRequest::EditFlag;
    using A = QWebEnginePage;
    QTest::addColumn<PageMenu::Target>("target");
    QTest::addColumn<QList<QWebEnginePage::WebAction>>("offered");

    const QList<A::WebAction> page = {A::Back, A::Forward, A::Reload, A::SelectAll};
    QTest::addRow("plain paragraph") << PageMenu::Target{} << page;
    QTest::addRow("selected text")
        << PageMenu::Target{false, false, false, true, {}} << QList<A::WebAction>{A::Copy};
    QTest::addRow("link") << PageMenu::Target{true, false, false, false, {}}
                          << QList<A::WebAction>{A::CopyLinkToClipboard};
    QTest::addRow("image") << PageMenu::Target{false, true, false, false, {}}
                           << QList<A::WebAction>{A::CopyImageToClipboard,
                                                  A::CopyImageUrlToClipboard};
    QTest::addRow("image in a link, text selected")
        << PageMenu::Target{true, true, false, true, {}}
        << QList<A::WebAction>{A::Copy, A::CopyLinkToClipboard, A::CopyImageToClipboard,
                               A::CopyImageUrlToClipboard};
    QTest::addRow("empty field") << PageMenu::Target{false, false, true, false,
                                                     QWebEngineContextMenuRequest::EditFlags(
                                                         Flag::CanPaste)}
                                 << QList<A::WebAction>{A::Paste, A::PasteAndMatchStyle};
    QTest::addRow("field with a selection")
        << PageMenu::Target{false, false, true, true,
                            QWebEngineContextMenuRequest::EditFlags(Flag::CanUndo) | Flag::CanCut
                                | Flag::CanCopy | Flag::CanPaste | Flag::CanSelectAll}
        << QList<A::WebAction>{A::Undo,     A::Cut, A::Copy, A::Paste, A::PasteAndMatchStyle,
                               A::SelectAll};
}

void AccessibilityTest::pageMenuOffersWhatApplies()
{
    QFETCH(PageMenu::Target, target);
    QFETCH(QList<QWebEnginePage::WebAction>, offered);
    QCOMPARE(PageMenu::actionsFor(target), offered);
}

void AccessibilityTest::readableColours_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<bool>("kept");

    QTest::addRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << true;
    QTest::addRow("white on dark grey") << QColor(Qt::white) << QColor(0x2b, 0x2b, 0x2b) << true;
    QTest::addRow("blue link on dark grey")
        << QColor(0, 0, 255) << QColor(0x35, 0x35, 0x35) << false;
    QTest::addRow("black on dark grey") << QColor(Qt::black) << QColor(0x30, 0x30, 0x30) << false;
    QTest::addRow("grey on grey") << QColor(0x77, 0x77, 0x77) << QColor(0x88, 0x88, 0x88) << false;
    QTest::addRow("light blue on white") << QColor(0x88, 0xbb, 0xff) << QColor(Qt::white) << false;
}

void AccessibilityTest::readableColours()
{
    QFETCH(QColor, colour);
    QFETCH(QColor, background);
    QFETCH(bool, kept);

    QCOMPARE(qRound(ReadableColours::contrast(Qt::black, Qt::white)), 21);
    const QColor result = ReadableColours::readableOn(colour, background);
    QVERIFY2(ReadableColours::contrast(result, background) >= ReadableColours::bodyTextContrast,
             qPrintable(result.name()));
    QCOMPARE(result == colour, kept);
    // Changed no more than needed: just over the line.
    if (!kept)
        QVERIFY(ReadableColours::contrast(result, background)
                < ReadableColours::bodyTextContrast + 0.5);
}

void AccessibilityTest::failurePageFollowsTheDesktopPalette_data()
{
    QTest::addColumn<QColor>("window");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("link");

    QTest::addRow("light") << QColor(0xef, 0xef, 0xef) << QColor(Qt::black) << QColor(0, 0, 0xff);
    // A dark theme that keeps the default blue links, as some do.
    QTest::addRow("dark") << QColor(0x2d, 0x2d, 0x2d) << QColor(0xee, 0xee, 0xee)
                          << QColor(0, 0, 0xff);
    QTest::addRow("dark with dim text")
        << QColor(0x30, 0x30, 0x30) << QColor(0x60, 0x60, 0x60) << QColor(0x2a, 0x82, 0xda);
}

void AccessibilityTest::failurePageFollowsTheDesktopPalette()
{
    QFETCH(QColor, window);
    QFETCH(QColor, text);
    QFETCH(QColor, link);

    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Link, link);
    QApplication::setPalette(palette);
    m_site.setResponse(BookSiteServer::chapterPath(1),
                       BookSiteServer::Response::notFound(failingChapter()));
    QTest::mouseClick(m_form->Button1, Qt::LeftButton);
    QWebEngineView *view = engineView(*m_form);
    QTRY_VERIFY_WITH_TIMEOUT(!elementText(view, QStringLiteral("retry")).isEmpty(), 15000);

    const auto computed = [view](const QString &selector, const QString &property) {
        const QString rgb =
            evaluate(view,
                     QStringLiteral("getComputedStyle(document.querySelector('%1')).%2")
                         .arg(selector, property))
                .toString();
        const QStringList parts =
            QString(rgb).remove(QRegularExpression(QStringLiteral("[^0-9,]"))).split(u',');
        return parts.size() >= 3 ? QColor(parts[0].toInt(), parts[1].toInt(), parts[2].toInt())
                                 : QColor();
    };
    const QColor background = computed(QStringLiteral("body"), QStringLiteral("backgroundColor"));
    QCOMPARE(background, window);
    for (const QString &selector :
         {QStringLiteral("h1"), QStringLiteral("#reason"), QStringLiteral("#retry")}) {
        const QColor shown = computed(selector, QStringLiteral("color"));
        QVERIFY2(ReadableColours::contrast(shown, background) >= ReadableColours::bodyTextContrast,
                 qPrintable(selector + u' ' + shown.name()));
    }
}

QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
