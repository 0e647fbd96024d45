// The reader's window in a real X window: the chapter list, its layout when
// rows are hidden or the window is narrowed, keyboard focus order, and the
// two tabs.

#include "TestWaits.h"
#include "WindowTestSupport.h"
#include "Unit2.h"

#include <QApplication>
#include <QImage>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTest>

#include <iterator>
#include <memory>

namespace {

// The chapter table as the reader must see it, typed here independently of
// the form: row, button field and object name, caption, page path.
struct Chapter
{
    int row;
    TButton *Ui::TForm2::*field;
    const char *name;
    const char16_t *caption;
    const char16_t *pagePath;
};

const Chapter chapters[] = {
    {1, &Ui::TForm2::Button1, "Button1", u"Знакомство с программной средой Delphi",
     u"/Delphi1.html"},
    {2, &Ui::TForm2::Button2, "Button2", u"Стандартные компоненты", u"/Delphi2.html"},
    {3, &Ui::TForm2::Button3, "Button3", u"Компоненты закладки Additional", u"/Delphi3.html"},
    {4, &Ui::TForm2::Button4, "Button4", u"Закладка компонент Win32.", u"/Delphi4.html"},
    {5, &Ui::TForm2::Button5, "Button5", u"Закладка компонент Win3.1", u"/Delphi5.html"},
    {6, &Ui::TForm2::Button6, "Button6", u"Вкладка System", u"/Delphi6.html"},
    {7, &Ui::TForm2::Button7, "Button7", u"Вкладка Dialogs", u"/Delphi7.html"},
    {8, &Ui::TForm2::Button8, "Button8", u"Вкладка Samples", u"/Delphi8.html"},
    {9, &Ui::TForm2::Button9, "Button9", u"Работа с БД", u"/Delphi9.html"},
    {10, &Ui::TForm2::Button10, "Button10", u"Разные", u"/Delphi10.html"},
    {11, &Ui::TForm2::Button11, "Button11", u"Вкладка IndyClients", u"/Delphi11.html"},
};
constexpr int chapterCount = int(std::size(chapters));

constexpr QSize designedClientSize(364, 480);
constexpr QRect designedPageArea(0, 28, 364, 452);
constexpr int rowHeight = 40;

using Rows = QList<int>;

// The vertical extent of caption-coloured pixels inside the button's bevel,
// as painted; an empty range when nothing is painted there.
struct InkRange
{
    int top = -1;
    int bottom = -1;
    int height() const { return top < 0 ? 0 : bottom - top + 1; }
};

// Where the style puts a push button's caption.
QRect captionRect(TButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
}

InkRange paintedCaptionRows(TButton *button)
{
    // Inside the bevel only: its border is dark too.
    const QRect contents = QRect(QPoint(0, 0), button->size()).adjusted(3, 1, -3, -1);
    const QImage image = button->grab().toImage();
    const int ink = qGray(button->palette().color(QPalette::ButtonText).rgb());
    const int background = qGray(button->palette().color(QPalette::Button).rgb());
    const int threshold = (ink + background) / 2;
    InkRange range;
    for (int y = contents.top(); y <= contents.bottom(); ++y) {
        for (int x = contents.left(); x <= contents.right(); ++x) {
            if ((qGray(image.pixel(x, y)) < threshold) == (ink < background)) {
                if (range.top < 0)
                    range.top = y;
                range.bottom = y;
                break;
            }
        }
    }
    return range;
}

} // namespace

class WindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void designedSizes();
    void chapterButtons_data();
    void chapterButtons();
    void hiddenRowsCloseUp_data();
    void hiddenRowsCloseUp();
    void narrowWindowWrapsCaption_data();
    void narrowWindowWrapsCaption();
    void tabMovesFocusInListOrder_data();
    void tabMovesFocusInListOrder();
    void startsOnContentsTab();
    void headerClicksSwitchAtOnce();

private:
    TButton *button(int row) const { return (*m_form).*chapters[row - 1].field; }
    QRect pageGeometry(const QWidget *page) const
    {
        return QRect(page->mapTo(m_form->TabControl1, QPoint(0, 0)), page->size());
    }
    void hideRows(const Rows &rows);

    std::unique_ptr<TForm2> m_form;
};

void WindowTest::initTestCase()
{
    // The window alone: no engine starts, however long a test takes.
    QVERIFY(ReaderTest::withoutEngineModule());
}

void WindowTest::init()
{
    m_form = std::make_unique<TForm2>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void WindowTest::cleanup()
{
    m_form.reset();
}

void WindowTest::hideRows(const Rows &rows)
{
    for (int row : rows)
        button(row)->hide();
    // Laying out is posted; let it happen before looking at positions.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

void WindowTest::designedSizes()
{
    TTabControl *tabs = m_form->TabControl1;
    QCOMPARE(m_form->size(), designedClientSize);
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Form2"));
    QCOMPARE(tabs->geometry(), QRect(QPoint(0, 0), designedClientSize));
    QCOMPARE(tabs->tabBar()->geometry().top(), 0);
    QCOMPARE(tabs->tabBar()->height(), designedPageArea.top());
    QCOMPARE(pageGeometry(m_form->TabItem1), designedPageArea);
    ReaderTest::clickTabHeader(*m_form, 1);
    QCOMPARE(pageGeometry(m_form->TabItem2), designedPageArea);
    QCOMPARE(m_form->WebBrowser1->geometry(), QRect(QPoint(0, 0), designedPageArea.size()));
    // Eleven rows of 40 leave 12 below the last one.
    QCOMPARE(designedPageArea.height() - button(chapterCount)->geometry().bottom() - 1, 12);
}

void WindowTest::chapterButtons_data()
{
    QTest::addColumn<int>("row");
    for (const Chapter &chapter : chapters)
        QTest::newRow(chapter.name) << chapter.row;
}

void WindowTest::chapterButtons()
{
    QFETCH(int, row);
    const Chapter &chapter = chapters[row - 1];
    auto *found = m_form->findChild<TButton *>(QLatin1StringView(chapter.name));
    QVERIFY(found);
    QCOMPARE(found, button(row));
    QCOMPARE(found->parentWidget(), m_form->TabItem1);
    QCOMPARE(found->text(), QString::fromUtf16(chapter.caption));
    QVERIFY(found->WordWrap());
    QVERIFY(found->isVisible());
    QCOMPARE(found->geometry(),
             QRect(0, rowHeight * (row - 1), designedPageArea.width(), rowHeight));
    // The row's number is in its name and its page path.
    QVERIFY(QString::fromUtf16(chapter.pagePath).endsWith(QStringLiteral("%1.html").arg(row)));
    QVERIFY(QLatin1StringView(chapter.name).endsWith(QString::number(row)));
}

void WindowTest::hiddenRowsCloseUp_data()
{
    QTest::addColumn<Rows>("hidden");
    QTest::newRow("none") << Rows{};
    QTest::newRow("row 1") << Rows{1};
    QTest::newRow("row 11") << Rows{11};
    QTest::newRow("rows 2, 5, 6") << Rows{2, 5, 6};
    Rows all;
    for (int row = 1; row <= chapterCount; ++row)
        all << row;
    QTest::newRow("all") << all;
}

void WindowTest::hiddenRowsCloseUp()
{
    QFETCH(Rows, hidden);
    hideRows(hidden);
    int top = 0;
    for (int row = 1; row <= chapterCount; ++row) {
        if (hidden.contains(row)) {
            QVERIFY(!button(row)->isVisible());
            continue;
        }
        QCOMPARE(button(row)->geometry(), QRect(0, top, designedPageArea.width(), rowHeight));
        top += rowHeight;
    }
    QCOMPARE(pageGeometry(m_form->TabItem1), designedPageArea);
    if (hidden.size() == chapterCount) {
        const QList<QWidget *> onPage = m_form->TabItem1->findChildren<QWidget *>();
        for (const QWidget *child : onPage)
            QVERIFY(!child->isVisible());
    }
}

void WindowTest::narrowWindowWrapsCaption_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("wraps");
    QTest::newRow("designed width") << designedClientSize.width() << false;
    QTest::newRow("narrower") << 250 << true;
    QTest::newRow("narrower than the longest word pair") << 150 << true;
}

void WindowTest::narrowWindowWrapsCaption()
{
    QFETCH(int, width);
    QFETCH(bool, wraps);
    TButton *first = button(1);
    const QFontMetrics metrics = first->fontMetrics();
    if (wraps) // The window must be able to get narrower than the caption.
        QVERIFY(metrics.horizontalAdvance(first->text()) > width);

    m_form->resize(width, designedClientSize.height());
    QTRY_COMPARE(m_form->width(), width);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCOMPARE(first->geometry(), QRect(0, 0, width, rowHeight));
    QCOMPARE(button(2)->geometry().top(), rowHeight);

    // The lines the caption needs at this width, and the lines painted.
    const int needed =
        metrics.boundingRect(captionRect(first), Qt::TextWordWrap, first->text()).height()
        / metrics.lineSpacing();
    QCOMPARE(needed > 1, wraps);
    const InkRange ink = paintedCaptionRows(first);
    QVERIFY2(ink.height() > 0, "no caption painted");
    QCOMPARE((ink.height() - 1) / metrics.lineSpacing() + 1, needed);
}

void WindowTest::tabMovesFocusInListOrder_data()
{
    QTest::addColumn<Rows>("hidden");
    QTest::newRow("all listed") << Rows{};
    QTest::newRow("rows 1, 4, 5, 11 hidden") << Rows{1, 4, 5, 11};
}

void WindowTest::tabMovesFocusInListOrder()
{
    QFETCH(Rows, hidden);
    hideRows(hidden);
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));

    Rows listed;
    for (int row = 1; row <= chapterCount; ++row) {
        if (!hidden.contains(row))
            listed << row;
    }
    button(listed.first())->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), button(listed.first()));
    for (qsizetype i = 1; i < listed.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), button(listed[i]));
    }
}

void WindowTest::startsOnContentsTab()
{
    TTabControl *tabs = m_form->TabControl1;
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(tabs->currentWidget(), m_form->TabItem1);
    QCOMPARE(tabs->widget(1), m_form->TabItem2);
    QCOMPARE(tabs->tabText(0), QStringLiteral("Оглавление"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Содержание"));
    QVERIFY(m_form->TabItem1->isVisible());
    QVERIFY(!m_form->TabItem2->isVisible());
    QCOMPARE(m_form->WebBrowser1->parentWidget(), m_form->TabItem2);
}

void WindowTest::headerClicksSwitchAtOnce()
{
    TTabControl *tabs = m_form->TabControl1;
    TWebBrowser *web = m_form->WebBrowser1;
    for (int index : {1, 0, 1}) {
        ReaderTest::clickTabHeader(*m_form, index);
        // No waiting: the page is current and in place on the click itself.
        QCOMPARE(tabs->currentIndex(), index);
        QVERIFY(!tabs->isSliding());
        QWidget *shown = tabs->widget(index);
        QWidget *other = tabs->widget(1 - index);
        QVERIFY(shown->isVisible());
        QVERIFY(!other->isVisible());
        QCOMPARE(pageGeometry(shown), designedPageArea);
    }
    // The content tab holds an empty web view: no address, and no page view
    // made for the clicks.
    QVERIFY(web->isVisible());
    QVERIFY(web->URL().isEmpty());
    QVERIFY(!web->viewWidget());
}

QTEST_MAIN(WindowTest)
#include "tst_window.moc"
