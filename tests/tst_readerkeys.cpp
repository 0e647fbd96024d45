// The reading keys, in the real window with the keyboard in the web page
// or on the contents: switching tabs, going back and forward through pages
// reached by links, zoom in the browsers' steps, and finding text.

#include "ReaderTestCase.h"
#include "TestWaits.h"
#include "Unit2.h"
#include "webengine/rules/ZoomSteps.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTabBar>
#include <QTest>
#include <QWebEngineHistory>
#include <QWebEngineView>

#include <memory>

using namespace ReaderTest;

namespace {

QByteArray page(const QByteArray &title, const QByteArray &body)
{
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title
        + "</title><style>body{font-size:28px}</style></head><body>" + body + "</body></html>";
}

// Three matches of "кот" in different letter case, one word without it.
const QByteArray findFixture = page("Поиск",
                                    "<p id=\"chapter\">Глава 1</p><p>Кот и кот.</p>"
                                    "<p>Здесь КОТ.</p><p>Собака.</p>");

// Types text as key presses that carry it, as an input method would;
// QTest's own typing knows only ASCII.
void typeText(QWidget *widget, const QString &text)
{
    for (QChar character : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QApplication::sendEvent(widget, &release);
    }
}

struct Chord
{
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

} // namespace

Q_DECLARE_METATYPE(Chord)

class ReaderKeysTest : public ReaderTestCase
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void tabKeysSwitchAtOnce_data();
    void tabKeysSwitchAtOnce();
    void backOnTheChapterTheKeysScrollIt_data();
    void backOnTheChapterTheKeysScrollIt();
    void backAndForward_data();
    void backAndForward();
    void warmUpIsNoWayBack();
    void zoomKeys_data();
    void zoomKeys();
    void zoomLastsAcrossChapters();
    void findCountsAndHighlights_data();
    void findCountsAndHighlights();
    void findStepsAndCloses();

private:
    void openFirstChapter();
    QWebEngineView *view() const { return engineView(*m_form); }
    QWidget *findBarPart(const char *name) const
    {
        return view()->parentWidget()->findChild<QWidget *>(QLatin1String(name));
    }
    void press(const Chord &chord)
    {
        QTest::keyClick(QApplication::focusWidget(), chord.key, chord.modifiers);
    }
};

void ReaderKeysTest::init()
{
    ReaderTestCase::init();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

void ReaderKeysTest::cleanup()
{
    // The engine keeps zoom by host for the life of the process.
    if (view())
        view()->setZoomFactor(ZoomSteps::normal);
    ReaderTestCase::cleanup();
}

void ReaderKeysTest::openFirstChapter()
{
    QTest::mouseClick(m_form->Button1, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(elementText(view(), QStringLiteral("chapter")),
                              QStringLiteral("Глава 1"), 15000);
    QTRY_VERIFY(view()->focusProxy());
    QTRY_COMPARE(QApplication::focusWidget(), view()->focusProxy());
}

void ReaderKeysTest::tabKeysSwitchAtOnce_data()
{
    QTest::addColumn<bool>("fromThePage");
    QTest::addColumn<Chord>("chord");
    QTest::addColumn<int>("expectedTab");

    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    QTest::addRow("page, Ctrl+Tab") << true << Chord{Qt::Key_Tab, ctrl} << 0;
    QTest::addRow("page, Ctrl+Shift+Tab") << true << Chord{Qt::Key_Backtab, ctrlShift} << 0;
    QTest::addRow("page, Ctrl+PgUp") << true << Chord{Qt::Key_PageUp, ctrl} << 0;
    QTest::addRow("page, Ctrl+PgDown") << true << Chord{Qt::Key_PageDown, ctrl} << 0;
    QTest::addRow("contents, Ctrl+Tab") << false << Chord{Qt::Key_Tab, ctrl} << 1;
    QTest::addRow("contents, Ctrl+Shift+Tab") << false << Chord{Qt::Key_Backtab, ctrlShift} << 1;
    QTest::addRow("contents, Ctrl+PgDown") << false << Chord{Qt::Key_PageDown, ctrl} << 1;
    QTest::addRow("contents, Ctrl+PgUp") << false << Chord{Qt::Key_PageUp, ctrl} << 1;
}

void ReaderKeysTest::tabKeysSwitchAtOnce()
{
    QFETCH(bool, fromThePage);
    QFETCH(Chord, chord);
    QFETCH(int, expectedTab);

    openFirstChapter();
    if (!fromThePage) {
        clickTabHeader(*m_form, 0);
        m_form->Button2->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(m_form->Button2->hasFocus());
    }
    press(chord);
    // At once, as a header click: no slide, every page in its place.
    QCOMPARE(m_form->TabControl1->currentIndex(), expectedTab);
    QVERIFY(!m_form->TabControl1->isSliding());
    QWidget *shown = m_form->TabControl1->currentWidget();
    QCOMPARE(shown->geometry(), QRect(QPoint(0, 0), shown->parentWidget()->size()));
}

void ReaderKeysTest::backOnTheChapterTheKeysScrollIt_data()
{
    QTest::addColumn<bool>("byHeaders");
    QTest::addRow("header clicks") << true;
    QTest::addRow("Ctrl+Tab twice") << false;
}

void ReaderKeysTest::backOnTheChapterTheKeysScrollIt()
{
    QFETCH(bool, byHeaders);
    m_site.setPage(
        BookSiteServer::chapterPath(1),
        page("Глава 1",
             "<p id=\"chapter\">Глава 1</p>" + QByteArray(200, 'x').replace("x", "<p>строка</p>")));
    openFirstChapter();
    if (byHeaders) {
        clickTabHeader(*m_form, 0);
        clickTabHeader(*m_form, 1);
    } else {
        press(Chord{Qt::Key_Tab, Qt::ControlModifier});
        QCOMPARE(m_form->TabControl1->currentIndex(), 0);
        press(Chord{Qt::Key_Tab, Qt::ControlModifier});
    }
    QCOMPARE(m_form->TabControl1->currentIndex(), 1);
    QTRY_COMPARE(QApplication::focusWidget(), view()->focusProxy());
    press(Chord{Qt::Key_PageDown, Qt::NoModifier});
    QTRY_VERIFY_WITH_TIMEOUT(evaluate(view(), QStringLiteral("window.scrollY")).toInt() > 0, 10000);
}

void ReaderKeysTest::backAndForward_data()
{
    QTest::addColumn<bool>("mouse");
    QTest::addRow("Alt+Left, Alt+Right") << false;
    QTest::addRow("mouse back and forward buttons") << true;
}

void ReaderKeysTest::backAndForward()
{
    QFETCH(bool, mouse);
    m_site.setPage(
        BookSiteServer::chapterPath(1),
        page("Глава 1",
             "<p id=\"chapter\">Глава 1</p><a id=\"next\" href=\"/more.html\">дальше</a>"));
    m_site.setPage(QStringLiteral("/more.html"), page("Дальше", "<p id=\"chapter\">Дальше</p>"));
    openFirstChapter();
    // A real click: the engine skips history entries made without one.
    QVERIFY(clickElement(view(), QStringLiteral("next")));
    QTRY_COMPARE_WITH_TIMEOUT(elementText(view(), QStringLiteral("chapter")),
                              QStringLiteral("Дальше"), 15000);

    const auto go = [&](bool back) {
        QWidget *page = view()->focusProxy();
        if (mouse)
            QTest::mouseClick(page, back ? Qt::BackButton : Qt::ForwardButton, {},
                              page->rect().center());
        else
            press(Chord{back ? Qt::Key_Left : Qt::Key_Right, Qt::AltModifier});
    };
    go(true);
    QTRY_COMPARE_WITH_TIMEOUT(elementText(view(), QStringLiteral("chapter")),
                              QStringLiteral("Глава 1"), 15000);
    go(false);
    QTRY_COMPARE_WITH_TIMEOUT(elementText(view(), QStringLiteral("chapter")),
                              QStringLiteral("Дальше"), 15000);
}

void ReaderKeysTest::warmUpIsNoWayBack()
{
    // A window whose engine has warmed up: its empty document came before
    // the first chapter, and Back does not lead to it.
    QVERIFY(showNewReader(bookRoot, EngineStart::WarmedUp));
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    openFirstChapter();
    QTRY_VERIFY(!view()->history()->canGoBack());
}

void ReaderKeysTest::zoomKeys_data()
{
    QTest::addColumn<QString>("presses");
    QTest::addColumn<qreal>("expected");

    // '=' Ctrl+=, '+' Ctrl++, '*' Ctrl+Shift++ (the "+" of a main keyboard),
    // '-' Ctrl+-, '0' Ctrl+0, '^' / 'v' Ctrl+wheel up / down; through the X
    // server's own key map: 'P' Ctrl with the main keyboard's "+" (Shift+=),
    // 'K' Ctrl with the keypad's "+".
    QTest::addRow("Ctrl+=") << QStringLiteral("=") << 1.1;
    QTest::addRow("Ctrl++") << QStringLiteral("+") << 1.1;
    QTest::addRow("Ctrl+Shift++") << QStringLiteral("**") << 1.25;
    QTest::addRow("Ctrl++ of the main keyboard, from X") << QStringLiteral("PP") << 1.25;
    QTest::addRow("Ctrl++ of the keypad, from X") << QStringLiteral("K") << 1.1;
    QTest::addRow("Ctrl+-") << QStringLiteral("-") << 0.9;
    QTest::addRow("three larger") << QStringLiteral("===") << 1.5;
    QTest::addRow("five smaller") << QStringLiteral("-----") << 0.5;
    QTest::addRow("up to the largest") << QString(20, QLatin1Char('=')) << 5.0;
    QTest::addRow("down to the smallest") << QString(20, QLatin1Char('-')) << 0.25;
    QTest::addRow("Ctrl+0 resets") << QStringLiteral("==-=0") << 1.0;
    QTest::addRow("Ctrl+wheel up") << QStringLiteral("^") << 1.1;
    QTest::addRow("Ctrl+wheel down") << QStringLiteral("v") << 0.9;
    QTest::addRow("keys and wheel on one scale") << QStringLiteral("==^v-") << 1.1;
}

void ReaderKeysTest::zoomKeys()
{
    QFETCH(QString, presses);
    QFETCH(qreal, expected);

    openFirstChapter();
    for (QChar press : presses) {
        const qreal before = view()->zoomFactor();
        if (press == u'^' || press == u'v') {
            QWidget *target = view()->focusProxy();
            const QPoint at = target->rect().center();
            QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(),
                              QPoint(0, press == u'^' ? 120 : -120), Qt::NoButton,
                              Qt::ControlModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(target, &wheel);
            QTRY_VERIFY(!qFuzzyCompare(view()->zoomFactor(), before));
            continue;
        }
        if (press == u'P' || press == u'K') {
            // As a keyboard sends it: X delivers the symbol with the
            // modifiers held, and Qt consults the key map for shortcuts.
            const QString keys =
                press == u'P' ? QStringLiteral("ctrl+plus") : QStringLiteral("ctrl+KP_Add");
            QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}),
                     0);
            QTRY_VERIFY(!qFuzzyCompare(view()->zoomFactor(), before));
            continue;
        }
        const Qt::Key key = press == u'='    ? Qt::Key_Equal
            : press == u'+' || press == u'*' ? Qt::Key_Plus
            : press == u'-'                  ? Qt::Key_Minus
                                             : Qt::Key_0;
        const Qt::KeyboardModifiers modifiers =
            press == u'*' ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier;
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    QTRY_VERIFY2(qAbs(view()->zoomFactor() - expected) < 0.01,
                 qPrintable(QString::number(view()->zoomFactor())));
    // The page itself is drawn at that zoom.
    QTRY_VERIFY(qAbs(evaluate(view(), QStringLiteral("window.devicePixelRatio")).toReal()
                         / view()->devicePixelRatioF()
                     - expected)
                < 0.01);
}

void ReaderKeysTest::zoomLastsAcrossChapters()
{
    openFirstChapter();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Equal, Qt::ControlModifier);
    QTRY_VERIFY(qAbs(view()->zoomFactor() - 1.1) < 0.01);

    clickTabHeader(*m_form, 0);
    QTest::mouseClick(m_form->Button2, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(elementText(view(), QStringLiteral("chapter")),
                              QStringLiteral("Глава 2"), 15000);
    QVERIFY(qAbs(view()->zoomFactor() - 1.1) < 0.01);
}

void ReaderKeysTest::findCountsAndHighlights_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("highlighted");

    QTest::addRow("three in any letter case")
        << QStringLiteral("кот") << QStringLiteral("Совпадение 1 из 3") << true;
    QTest::addRow("one") << QStringLiteral("собака") << QStringLiteral("Совпадение 1 из 1") << true;
    QTest::addRow("none") << QStringLiteral("жираф") << QStringLiteral("Не найдено") << false;
}

void ReaderKeysTest::findCountsAndHighlights()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(bool, highlighted);

    m_site.setPage(BookSiteServer::chapterPath(1), findFixture);
    openFirstChapter();
    QWidget *bar = findBarPart("FindBar");
    QVERIFY(bar && !bar->isVisible());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(bar->isVisible());
    auto *edit = qobject_cast<QLineEdit *>(findBarPart("FindText"));
    QCOMPARE(QApplication::focusWidget(), edit);
    // Over the bottom edge, the page keeps its size.
    QCOMPARE(bar->geometry().bottom(), view()->height() - 1);
    QCOMPARE(bar->width(), view()->width());
    QCOMPARE(view()->size(), m_form->TabItem2->size());

    typeText(edit, text);
    auto *matches = qobject_cast<QLabel *>(findBarPart("FindMatches"));
    QTRY_COMPARE_WITH_TIMEOUT(matches->text(), shown, 10000);

    // The engine marks matches in yellow and orange.
    const auto markedPixels = [this] {
        const QImage image = view()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int marked = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor colour = image.pixelColor(x, y);
                marked += colour.red() > 200 && colour.green() > 120 && colour.blue() < 100;
            }
        }
        return marked;
    };
    if (highlighted)
        QTRY_VERIFY_WITH_TIMEOUT(markedPixels() > 0, 10000);
    else
        QCOMPARE(markedPixels(), 0);
}

void ReaderKeysTest::findStepsAndCloses()
{
    m_site.setPage(BookSiteServer::chapterPath(1), findFixture);
    openFirstChapter();
    QWidget *pageWidget = view()->focusProxy();

    // F3 with nothing to look for opens the bar.
    press(Chord{Qt::Key_F3, Qt::NoModifier});
    QWidget *bar = findBarPart("FindBar");
    QTRY_VERIFY(bar->isVisible());
    typeText(QApplication::focusWidget(), QStringLiteral("кот"));
    auto *matches = qobject_cast<QLabel *>(findBarPart("FindMatches"));
    QTRY_COMPARE_WITH_TIMEOUT(matches->text(), QStringLiteral("Совпадение 1 из 3"), 10000);

    const QList<QPair<Chord, QString>> steps = {
        {{Qt::Key_F3, Qt::NoModifier}, QStringLiteral("Совпадение 2 из 3")},
        {{Qt::Key_Return, Qt::NoModifier}, QStringLiteral("Совпадение 3 из 3")},
        {{Qt::Key_F3, Qt::NoModifier}, QStringLiteral("Совпадение 1 из 3")},
        {{Qt::Key_F3, Qt::ShiftModifier}, QStringLiteral("Совпадение 3 из 3")},
    };
    for (const auto &[chord, expected] : steps) {
        press(chord);
        QTRY_COMPARE_WITH_TIMEOUT(matches->text(), expected, 10000);
    }

    // F3 also works with the keyboard back in the page.
    pageWidget->setFocus(Qt::MouseFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), pageWidget);
    press(Chord{Qt::Key_F3, Qt::ShiftModifier});
    QTRY_COMPARE_WITH_TIMEOUT(matches->text(), QStringLiteral("Совпадение 2 из 3"), 10000);

    // Esc closes the bar, keeps the match selected, and the page has the keyboard.
    press(Chord{Qt::Key_Escape, Qt::NoModifier});
    QTRY_VERIFY(!bar->isVisible());
    QCOMPARE(QApplication::focusWidget(), pageWidget);
    QTRY_COMPARE(evaluate(view(), QStringLiteral("window.getSelection().toString().toLowerCase()"))
                     .toString(),
                 QStringLiteral("кот"));
    QCOMPARE(view()->size(), m_form->TabItem2->size());

    // Esc with the bar closed belongs to the page again: nothing opens.
    press(Chord{Qt::Key_Escape, Qt::NoModifier});
    QVERIFY(!bar->isVisible());
}

QTEST_MAIN(ReaderKeysTest)
#include "tst_readerkeys.moc"
