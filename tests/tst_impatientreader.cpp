// The reader in a real window when things go wrong around the page: the
// engine's render process dies, and the reader clicks, resizes and closes
// faster than the window can keep up.

#include "ReaderTestCase.h"
#include "TestWaits.h"
#include "Unit2.h"

#include <QProcess>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QVariantAnimation>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <csignal>
#include <functional>
#include <memory>

using namespace ReaderTest;

namespace {

constexpr int patientMs = 20000;

// The id of the window the window manager holds active, as it says.
QString windowManagersActiveWindow()
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")});
    if (!xdotool.waitForFinished(patientMs))
        return {};
    return QString::fromLatin1(xdotool.readAllStandardOutput()).trimmed();
}

// Counts the close requests a widget is sent.
class CloseRequests : public QObject
{
public:
    explicit CloseRequests(QWidget *widget) { widget->installEventFilter(this); }
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Close)
            ++m_count;
        return false;
    }

private:
    int m_count = 0;
};

} // namespace

class ImpatientReaderTest : public ReaderTestCase
{
    Q_OBJECT

private Q_SLOTS:
    void renderProcessKilled();
    void doubleClickOnOneButton();
    void allElevenWithinOneSlide();
    void headerClicksAndResizingDuringTheSlide();
    void anotherChapterDuringAStall();
    void closing_data();
    void closing();

private:
    void open(int row) { openChapter(*m_form, row); }
    void backToContents() { clickTabHeader(*m_form, 0); }
    // Runs `what` from the event loop once the slide that the next click
    // starts is under way: its pages have begun to move.
    void duringTheSlide(std::function<void()> what)
    {
        auto *slide = m_form->TabControl1->findChild<QVariantAnimation *>();
        QVERIFY(slide);
        auto moved = std::make_shared<QMetaObject::Connection>();
        *moved = connect(slide, &QVariantAnimation::valueChanged, m_form.get(),
                         [this, what, moved](const QVariant &value) {
                             if (value.toReal() <= 0.0)
                                 return;
                             disconnect(*moved);
                             QTimer::singleShot(0, m_form.get(), [this, what] {
                                 QVERIFY(m_form->TabControl1->isSliding());
                                 what();
                             });
                         });
    }
    // Waits until nothing more is under way: no slide, no load.
    void waitUntilSettled()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!m_form->TabControl1->isSliding(), patientMs);
        QTRY_VERIFY_WITH_TIMEOUT(!engineView(*m_form)->page()->isLoading(), patientMs);
    }
    int requestsFor(int row) const
    {
        return int(m_site.requests().count(BookSiteServer::chapterPath(row)));
    }
    QString shown(const QString &id) { return elementText(engineView(*m_form), id); }
    // After the window has gone: whatever the engine still had to say about
    // its view must not crash the reader.
    void outliveTheWindow()
    {
        m_form.reset();
        QTest::qWait(quietPeriodMs);
    }
};

void ImpatientReaderTest::renderProcessKilled()
{
    open(4);
    QTRY_COMPARE_WITH_TIMEOUT(shown(QStringLiteral("chapter")), QStringLiteral("Глава 4"),
                              patientMs);
    QWebEngineView *view = engineView(*m_form);
    const qint64 pid = view->page()->renderProcessPid();
    QVERIFY(pid > 0);
    QCOMPARE(::kill(static_cast<pid_t>(pid), SIGKILL), 0);

    // The view says so, in its own page, with a way to load the chapter again.
    QTRY_VERIFY_WITH_TIMEOUT(!shown(QStringLiteral("reason")).isEmpty(), patientMs);
    view = engineView(*m_form);
    QCOMPARE(shown(QStringLiteral("address")), bookRoot + BookSiteServer::chapterPath(4));
    QVERIFY(view->page()->renderProcessPid() != pid);
    evaluate(view, QStringLiteral("document.getElementById('retry').click()"));
    QTRY_COMPARE_WITH_TIMEOUT(shown(QStringLiteral("chapter")), QStringLiteral("Глава 4"),
                              patientMs);

    // Another chapter still opens, and the window closes and goes away cleanly.
    backToContents();
    open(7);
    QTRY_COMPARE_WITH_TIMEOUT(shown(QStringLiteral("chapter")), QStringLiteral("Глава 7"),
                              patientMs);
    QVERIFY(m_form->close());
    outliveTheWindow();
}

void ImpatientReaderTest::doubleClickOnOneButton()
{
    QSignalSpy slides(m_form->TabControl1, &TTabControl::slideFinished);
    duringTheSlide([this] { open(3); });
    open(3);
    QTRY_COMPARE_WITH_TIMEOUT(shown(QStringLiteral("chapter")), QStringLiteral("Глава 3"),
                              patientMs);
    // Both clicks have been handled once the slide is over; a second load
    // would have asked the site before it finished.
    waitUntilSettled();
    QCOMPARE(slides.count(), 1);
    QCOMPARE(requestsFor(3), 1);
    QVERIFY(m_form->Button3->isHidden());
    QCOMPARE(m_form->TabControl1->currentIndex(), 1);
}

void ImpatientReaderTest::allElevenWithinOneSlide()
{
    QSignalSpy slides(m_form->TabControl1, &TTabControl::slideFinished);
    duringTheSlide([this] {
        for (int row = 2; row <= 11; ++row)
            open(row);
    });
    open(1);
    QCOMPARE(slides.count(), 1);
    for (TButton *button : m_form->chapterButtons())
        QVERIFY(button->isHidden());
    // The chapter clicked last shows.
    QTRY_COMPARE_WITH_TIMEOUT(shown(QStringLiteral("chapter")), QStringLiteral("Глава 11"),
                              patientMs);
    QCOMPARE(m_form->WebBrowser1->URL(), bookRoot + BookSiteServer::chapterPath(11));
    // Its load was asked for last: once it is over, none other replaces it.
    waitUntilSettled();
    QCOMPARE(shown(QStringLiteral("chapter")), QStringLiteral("Глава 11"));
}

void ImpatientReaderTest::headerClicksAndResizingDuringTheSlide()
{
    QTabBar *headers = m_form->TabControl1->tabBar();
    duringTheSlide([this, headers] {
        m_form->resize(520, 640);
        QTest::mouseClick(headers, Qt::LeftButton, {}, headers->tabRect(0).center());
        QTest::mouseClick(headers, Qt::LeftButton, {}, headers->tabRect(1).center());
        m_form->resize(400, 500);
    });
    open(5);
    QVERIFY(!m_form->TabControl1->isSliding());
    QCOMPARE(m_form->TabControl1->currentIndex(), 1);
    QVERIFY(m_form->Button5->isHidden());
    // Every page in its place: the current one fills the page area, the other is hidden.
    auto *pages = m_form->TabControl1->findChild<QStackedWidget *>();
    QVERIFY(pages);
    QTRY_COMPARE(m_form->TabItem2->geometry(), pages->rect());
    QVERIFY(m_form->TabItem2->isVisible());
    QVERIFY(!m_form->TabItem1->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(shown(QStringLiteral("chapter")), QStringLiteral("Глава 5"),
                              patientMs);
}

void ImpatientReaderTest::anotherChapterDuringAStall()
{
    BookSiteServer::Response silent =
        BookSiteServer::Response::fault(BookSiteServer::Response::Behaviour::NeverAnswer);
    m_site.setResponse(BookSiteServer::chapterPath(6), silent);
    // A stall limit far beyond the test: the next chapter must not wait for it.
    QVERIFY(setStallTimeout(engineView(*m_form), 600000));

    open(6);
    QTRY_COMPARE_WITH_TIMEOUT(requestsFor(6), 1, patientMs);
    // The window answers at once during the stall.
    backToContents();
    QCOMPARE(m_form->TabControl1->currentIndex(), 0);
    open(7);
    QTRY_COMPARE_WITH_TIMEOUT(shown(QStringLiteral("chapter")), QStringLiteral("Глава 7"),
                              patientMs);
}

void ImpatientReaderTest::closing_data()
{
    QTest::addColumn<QString>("moment");
    QTest::newRow("during the slide") << QStringLiteral("slide");
    QTest::newRow("Alt+F4 while a page stalls") << QStringLiteral("stall");
    QTest::newRow("Alt+F4 after the page's process died") << QStringLiteral("dead");
}

void ImpatientReaderTest::closing()
{
    QFETCH(QString, moment);
    // Alt+F4 goes through the window manager, as the reader's does.
    // The window manager closes the window it holds active, which it may
    // take after Qt has seen the window activated: the keys go once it says
    // so itself (xdotool reads _NET_ACTIVE_WINDOW). On a loaded machine the
    // window manager has been seen to let the keys go by; they are pressed
    // again until the window is asked to close, and from then on the
    // program must close it.
    auto altF4 = [this] {
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        QTRY_COMPARE_WITH_TIMEOUT(windowManagersActiveWindow(), QString::number(m_form->winId()),
                                  patientMs);
        const CloseRequests requests(m_form.get());
        const auto asked = [&requests] { return requests.count() > 0; };
        for (int press = 0; press < 3 && !asked(); ++press) {
            QCOMPARE(QProcess::execute(QStringLiteral("xdotool"),
                                       {QStringLiteral("key"), QStringLiteral("alt+F4")}),
                     0);
            if (QTest::qWaitFor(asked, patientMs / 4))
                break;
        }
        QVERIFY2(requests.count() > 0, "the window manager asked the window to close");
    };

    if (moment == QLatin1String("slide")) {
        duringTheSlide([this] { QVERIFY(m_form->close()); });
        open(2);
    } else if (moment == QLatin1String("stall")) {
        m_site.setResponse(
            BookSiteServer::chapterPath(6),
            BookSiteServer::Response::fault(BookSiteServer::Response::Behaviour::NeverAnswer));
        open(6);
        QTRY_COMPARE_WITH_TIMEOUT(requestsFor(6), 1, patientMs);
        altF4();
    } else {
        open(4);
        QTRY_COMPARE_WITH_TIMEOUT(shown(QStringLiteral("chapter")), QStringLiteral("Глава 4"),
                                  patientMs);
        QWebEnginePage *page = engineView(*m_form)->page();
        QSignalSpy died(page, &QWebEnginePage::renderProcessTerminated);
        QCOMPARE(::kill(static_cast<pid_t>(page->renderProcessPid()), SIGKILL), 0);
        QVERIFY(died.wait(patientMs));
        altF4();
    }
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->isVisible(), patientMs);
    // The program then destroys the form, with its view and page.
    outliveTheWindow();
}

QTEST_MAIN(ImpatientReaderTest)
#include "tst_impatientreader.moc"
