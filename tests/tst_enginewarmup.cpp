// The engine started exactly as the program starts it. This test links no
// Qt WebEngine, so nothing makes the engine's shared OpenGL context but the
// reader's web view, as in the program (a test that links Qt WebEngine has
// Qt make it at start-up). The warm-up after the window appears asks no
// server for anything and changes nothing the reader sees; the first chapter
// then opens in the same native window and asks for no page icon; and Qt
// never warns that the engine was started from a plugin without that
// context.

#include "BookSiteServer.h"
#include "EngineWarning.h"
#include "WindowTestSupport.h"
#include "TestWaits.h"
#include "Unit2.h"

#include <QRegularExpression>
#include <QTest>
#include <QUrl>
#include <QWindow>

#include <memory>

using namespace ReaderTest;

namespace {

// The page view's own properties: read without linking Qt WebEngine.
QUrl shownUrl(const TForm2 &form)
{
    QWidget *view = form.WebBrowser1->viewWidget();
    return view ? view->property("url").toUrl() : QUrl();
}

QString shownTitle(const TForm2 &form)
{
    QWidget *view = form.WebBrowser1->viewWidget();
    return view ? view->property("title").toString() : QString();
}

} // namespace

class EngineWarmUpTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void warmUpAsksNothingAndShowsNothing();
    void firstChapterKeepsTheWindow();

private:
    BookSiteServer m_site;
    std::unique_ptr<TForm2> m_form;
};

void EngineWarmUpTest::initTestCase()
{
    QVERIFY(m_site.start());
    m_site.setChapterPages();
    prepareEngine(m_site.port());
}

void EngineWarmUpTest::init()
{
    QTest::failOnWarning(
        QRegularExpression(QRegularExpression::escape(QLatin1String(enginePluginWarning))));
    m_site.clearRequests();
    m_form = std::make_unique<TForm2>(bookRoot);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QVERIFY(waitForWarmUpView(*m_form));
    // The warm-up page, of the book site, has been shown in the engine.
    QTRY_COMPARE_WITH_TIMEOUT(shownUrl(*m_form), QUrl(bookRoot + QLatin1Char('/')), 15000);
}

void EngineWarmUpTest::cleanup()
{
    m_form.reset();
}

void EngineWarmUpTest::warmUpAsksNothingAndShowsNothing()
{
    QVERIFY(m_site.requests().isEmpty());
    QCOMPARE(m_form->TabControl1->currentIndex(), 0);
    QVERIFY(!m_form->TabControl1->isSliding());
    QVERIFY(m_form->WebBrowser1->URL().isEmpty());
    const QList<TButton *> buttons = m_form->chapterButtons();
    QCOMPARE(buttons.size(), 11);
    for (TButton *button : buttons)
        QVERIFY(button->isVisible());
    QVERIFY(!m_form->WebBrowser1->viewWidget()->isVisible());
    // The engine took the reader's own switches with the test's; the
    // variable they came through is as the test left it.
    QCOMPARE(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"),
             BookSiteServer::hostResolverRules(bookHost, m_site.port()));
}

void EngineWarmUpTest::firstChapterKeepsTheWindow()
{
    const WId window = m_form->winId();
    openChapter(*m_form, 1);
    QTRY_COMPARE_WITH_TIMEOUT(shownTitle(*m_form), QStringLiteral("Глава 1"), 15000);
    QCOMPARE(shownUrl(*m_form), QUrl(bookRoot + BookSiteServer::chapterPath(1)));
    QCOMPARE(m_form->winId(), window);
    QCOMPARE(m_form->windowHandle()->surfaceType(), QSurface::RasterSurface);
    QCOMPARE(m_site.requests().value(0), BookSiteServer::chapterPath(1));
    // The reader shows no page icons, so it asks the site for none.
    QTest::qWait(quietPeriodMs);
    QVERIFY(!m_site.requests().contains(QStringLiteral("/favicon.ico")));
}

QTEST_MAIN(EngineWarmUpTest)
#include "tst_enginewarmup.moc"
