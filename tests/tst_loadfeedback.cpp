// What the reader sees and feels while a chapter loads: the thin progress
// bar over the top of the page (only for slow loads, gone when the load
// ends however it ends), the window's colour rather than white before the
// page paints, and the keyboard in the page once the chapter opens.

#include "ReaderTestCase.h"
#include "TestWaits.h"
#include "Unit2.h"
#include "webengine/view/LoadProgressBar.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

#include <memory>

using namespace ReaderTest;
using Behaviour = BookSiteServer::Response::Behaviour;

namespace {

constexpr int showDelayMs = LoadProgressBar::showDelayMs;
constexpr int slowAnswerMs = 2500;

// A chapter long enough to scroll, whatever the zoom.
QByteArray longChapter(int chapter)
{
    QByteArray body = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Глава "
        + QByteArray::number(chapter) + "</title></head><body><h1 id=\"chapter\">Глава "
        + QByteArray::number(chapter) + "</h1>";
    for (int line = 0; line < 400; ++line)
        body += "<p>Строка " + QByteArray::number(line) + "</p>";
    return body + "</body></html>";
}

// Counts how often a widget is shown.
class ShowCounter : public QObject
{
public:
    explicit ShowCounter(QWidget *widget) { widget->installEventFilter(this); }
    int shows = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            ++shows;
        return false;
    }
};

} // namespace

class LoadFeedbackTest : public ReaderTestCase
{
    Q_OBJECT

private Q_SLOTS:
    void slowLoadShowsTheBarOverThePage();
    void fastLoadNeverShowsTheBar();
    void barGoesWhenALoadFails_data();
    void barGoesWhenALoadFails();
    void keyboardIsInThePageOnceAChapterOpens_data();
    void keyboardIsInThePageOnceAChapterOpens();

private:
    void open(int row) { openChapter(*m_form, row); }
    void backToContents() { clickTabHeader(*m_form, 0); }
    QWebEngineView *view() const { return engineView(*m_form); }
    QWidget *progressBar() const;
    void verifyNoTimerRuns() const;
};

QWidget *LoadFeedbackTest::progressBar() const
{
    // The bar floats over the view as its sibling.
    return view() ? view()->parentWidget()->findChild<QWidget *>(QStringLiteral("LoadProgressBar"))
                  : nullptr;
}

void LoadFeedbackTest::verifyNoTimerRuns() const
{
    // Idle means idle: nothing of the view ticks between loads.
    const QList<QTimer *> timers = view()->parentWidget()->findChildren<QTimer *>();
    for (const QTimer *timer : timers)
        QVERIFY2(!timer->isActive(), qPrintable(timer->objectName()));
}

void LoadFeedbackTest::slowLoadShowsTheBarOverThePage()
{
    auto slow = BookSiteServer::Response::page(BookSiteServer::chapterPage(1));
    slow.delayMs = slowAnswerMs;
    m_site.setResponse(BookSiteServer::chapterPath(1), slow);
    open(1);

    QWidget *bar = progressBar();
    QVERIFY(bar);
    QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible(), 10000);
    // Over the top edge, the width of the page, taking no room from it.
    QCOMPARE(bar->geometry(), QRect(0, 0, view()->width(), 3));
    QCOMPARE(view()->size(), m_form->TabItem2->size());

    // Before the page paints, the view shows the window's colour, not white.
    const QColor window = m_form->palette().color(QPalette::Window);
    QCOMPARE(view()->page()->backgroundColor(), window);
    const QImage before = view()->grab().toImage();
    QCOMPARE(before.pixelColor(before.rect().center()), window);

    QTRY_COMPARE_WITH_TIMEOUT(elementText(view(), QStringLiteral("chapter")),
                              QStringLiteral("Глава 1"), 15000);
    QTRY_VERIFY(!bar->isVisible());
    QCOMPARE(view()->size(), m_form->TabItem2->size());
    verifyNoTimerRuns();
}

void LoadFeedbackTest::fastLoadNeverShowsTheBar()
{
    // The first load starts the engine; the one measured comes after it.
    open(1);
    QTRY_COMPARE_WITH_TIMEOUT(elementText(view(), QStringLiteral("chapter")),
                              QStringLiteral("Глава 1"), 15000);
    backToContents();

    ShowCounter counter(progressBar());
    QElapsedTimer loading;
    qint64 loadTookMs = -1;
    connect(view(), &QWebEngineView::loadStarted, this, [&] { loading.start(); });
    connect(view(), &QWebEngineView::loadFinished, this, [&] { loadTookMs = loading.elapsed(); });
    open(2);
    QTRY_COMPARE_WITH_TIMEOUT(elementText(view(), QStringLiteral("chapter")),
                              QStringLiteral("Глава 2"), 15000);
    QTRY_VERIFY(loadTookMs >= 0);
    if (loadTookMs >= showDelayMs)
        QSKIP("this machine took too long for a load to count as fast");
    QCOMPARE(counter.shows, 0);
    verifyNoTimerRuns();
}

void LoadFeedbackTest::barGoesWhenALoadFails_data()
{
    QTest::addColumn<int>("behaviour");
    QTest::addColumn<int>("stallTimeoutMs");

    // Each fails only after the bar has come up.
    QTest::addRow("reset before any answer") << int(Behaviour::ResetBeforeHeaders) << 0;
    QTest::addRow("reset in the middle of the page") << int(Behaviour::ResetMidBody) << 0;
    QTest::addRow("never answers, given up") << int(Behaviour::NeverAnswer) << 2000;
}

void LoadFeedbackTest::barGoesWhenALoadFails()
{
    QFETCH(int, behaviour);
    QFETCH(int, stallTimeoutMs);

    auto failing = BookSiteServer::Response::fault(Behaviour(behaviour));
    failing.delayMs = behaviour == int(Behaviour::NeverAnswer) ? 0 : slowAnswerMs;
    m_site.setResponse(BookSiteServer::chapterPath(1), failing);
    if (stallTimeoutMs > 0)
        QVERIFY(setStallTimeout(view(), stallTimeoutMs));
    open(1);

    QWidget *bar = progressBar();
    QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible(), 10000);
    // The failure page comes, and the bar has gone.
    QTRY_VERIFY_WITH_TIMEOUT(!elementText(view(), QStringLiteral("reason")).isEmpty(), 20000);
    QTRY_VERIFY(!bar->isVisible());
    verifyNoTimerRuns();
}

void LoadFeedbackTest::keyboardIsInThePageOnceAChapterOpens_data()
{
    QTest::addColumn<int>("chapter");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("byScreenReader");

    QTest::addRow("first chapter, Page Down") << 1 << int(Qt::Key_PageDown) << false;
    QTest::addRow("first chapter, Down") << 1 << int(Qt::Key_Down) << false;
    QTest::addRow("first chapter, Space") << 1 << int(Qt::Key_Space) << false;
    QTest::addRow("after another chapter, Page Down") << 2 << int(Qt::Key_PageDown) << false;
    QTest::addRow("after another chapter, End") << 2 << int(Qt::Key_End) << false;
    // A screen reader presses the button without giving it the keyboard.
    QTest::addRow("pressed by a screen reader") << 1 << int(Qt::Key_PageDown) << true;
}

void LoadFeedbackTest::keyboardIsInThePageOnceAChapterOpens()
{
    QFETCH(int, chapter);
    QFETCH(int, key);
    QFETCH(bool, byScreenReader);

    for (int row = 1; row <= 2; ++row)
        m_site.setPage(BookSiteServer::chapterPath(row), longChapter(row));
    if (chapter > 1) {
        open(1);
        QTRY_COMPARE_WITH_TIMEOUT(elementText(view(), QStringLiteral("chapter")),
                                  QStringLiteral("Глава 1"), 15000);
        backToContents();
        QTRY_VERIFY(m_form->TabItem1->isVisible());
    }
    if (byScreenReader) {
        m_form->TabControl1->tabBar()->setFocus(Qt::TabFocusReason);
        QAccessibleActionInterface *actions =
            QAccessible::queryAccessibleInterface(m_form->Button1)->actionInterface();
        QVERIFY(actions);
        actions->doAction(QAccessibleActionInterface::pressAction());
    } else {
        open(chapter);
    }
    QTRY_COMPARE_WITH_TIMEOUT(elementText(view(), QStringLiteral("chapter")),
                              QStringLiteral("Глава %1").arg(chapter), 15000);
    QTRY_VERIFY(view()->focusProxy());
    QTRY_COMPARE(QApplication::focusWidget(), view()->focusProxy());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QTRY_VERIFY(evaluate(view(), QStringLiteral("window.scrollY")).toInt() > 0);
}

QTEST_MAIN(LoadFeedbackTest)
#include "tst_loadfeedback.moc"
