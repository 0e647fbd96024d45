// Opening chapters in the real window against a loopback book site: the
// address asked for, the slide, the hidden button, clicks during a slide,
// and what the reader sees when a page cannot be loaded.

#include "ReaderTestCase.h"
#include "TestWaits.h"
#include "Unit2.h"

#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <memory>

using namespace ReaderTest;

namespace {

// Records every address the engine asks for, and lets none of them out.
class RecordingBlocker : public QWebEngineUrlRequestInterceptor
{
public:
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        requested.append(info.requestUrl());
        info.block(true);
    }
    QList<QUrl> requested;
};

} // namespace

class OpenChapterTest : public ReaderTestCase
{
    Q_OBJECT

private Q_SLOTS:
    void eachRowOpensItsChapter_data();
    void eachRowOpensItsChapter();
    void buttonStaysOnTheSlidingPageUntilTheSlideEnds();
    void secondClickDuringTheSlide();
    void readingTheWholeBook();
    void failedLoads_data();
    void failedLoads();
    void defaultBuildAsksForTheBookSite();

private:
    void open(int row) { openChapter(*m_form, row); }
    QString shownChapter();
};

QString OpenChapterTest::shownChapter()
{
    return elementText(engineView(*m_form), QStringLiteral("chapter"));
}

void OpenChapterTest::eachRowOpensItsChapter_data()
{
    QTest::addColumn<int>("row");
    for (int row = 1; row <= 11; ++row)
        QTest::addRow("row %d", row) << row;
}

void OpenChapterTest::eachRowOpensItsChapter()
{
    QFETCH(int, row);
    open(row);

    QCOMPARE(m_form->TabControl1->currentIndex(), 1);
    const QList<TButton *> buttons = m_form->chapterButtons();
    for (int other = 1; other <= 11; ++other)
        QCOMPARE(buttons.at(other - 1)->isHidden(), other == row);
    QCOMPARE(m_form->WebBrowser1->URL(), bookRoot + BookSiteServer::chapterPath(row));
    QTRY_COMPARE_WITH_TIMEOUT(shownChapter(), QStringLiteral("Глава %1").arg(row), 15000);
    QCOMPARE(m_site.requests().value(0), BookSiteServer::chapterPath(row));
    QCOMPARE(engineView(*m_form)->url(), QUrl(bookRoot + BookSiteServer::chapterPath(row)));

    // Back on the contents, the list has closed up: the first visible row is
    // at the top, the rest follow in list order.
    clickTabHeader(*m_form, 0);
    int expectedY = 0;
    for (TButton *button : buttons) {
        if (button->isHidden())
            continue;
        QCOMPARE(button->y(), expectedY);
        expectedY += 40;
    }
}

void OpenChapterTest::buttonStaysOnTheSlidingPageUntilTheSlideEnds()
{
    bool seenSliding = false;
    bool buttonShownWhileSliding = true;
    QTimer probe;
    connect(&probe, &QTimer::timeout, this, [&] {
        if (!m_form->TabControl1->isSliding())
            return;
        seenSliding = true;
        buttonShownWhileSliding &= m_form->Button3->isVisible() && m_form->TabItem1->isVisible()
            && m_form->TabItem1->x() <= 0;
    });
    probe.start(10);
    open(3);
    probe.stop();
    QVERIFY(seenSliding);
    QVERIFY(buttonShownWhileSliding);
    QVERIFY(!m_form->TabControl1->isSliding());
    QVERIFY(m_form->Button3->isHidden());
}

void OpenChapterTest::secondClickDuringTheSlide()
{
    QSignalSpy slides(m_form->TabControl1, &TTabControl::slideFinished);
    QTimer::singleShot(80, this, [this] {
        QVERIFY(m_form->TabControl1->isSliding());
        open(5);
    });
    open(2);

    QCOMPARE(slides.count(), 1);
    QVERIFY(m_form->Button2->isHidden());
    QVERIFY(m_form->Button5->isHidden());
    QCOMPARE(m_form->TabControl1->currentIndex(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(shownChapter(), QStringLiteral("Глава 5"), 15000);
    QCOMPARE(m_form->WebBrowser1->URL(), bookRoot + BookSiteServer::chapterPath(5));
}

void OpenChapterTest::readingTheWholeBook()
{
    QSignalSpy slides(m_form->TabControl1, &TTabControl::slideFinished);
    const int order[] = {4, 1, 11, 2, 3, 5, 6, 7, 8, 10, 9};
    int opened = 0;
    for (int row : order) {
        if (opened > 0) {
            // Back by the header: at once, with the shortened list.
            clickTabHeader(*m_form, 0);
            QCOMPARE(m_form->TabControl1->currentIndex(), 0);
            QVERIFY(!m_form->TabControl1->isSliding());
        }
        open(row);
        ++opened;
        QCOMPARE(slides.count(), opened);
        QCOMPARE(m_form->TabControl1->currentIndex(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(shownChapter(), QStringLiteral("Глава %1").arg(row), 15000);
        if (opened == 1) {
            clickTabHeader(*m_form, 0);
            QCOMPARE(m_form->Button1->y(), 0);
            QCOMPARE(m_form->Button5->y(), 120);
        }
    }
    // Every chapter opened: the contents page is empty, the last page stays.
    clickTabHeader(*m_form, 0);
    for (TButton *button : m_form->chapterButtons())
        QVERIFY(button->isHidden());
    clickTabHeader(*m_form, 1);
    QCOMPARE(shownChapter(), QStringLiteral("Глава 9"));
}

void OpenChapterTest::failedLoads_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("sitePageText"); // empty: our failure page shows
    QTest::addColumn<QString>("reasonContains");

    QTest::newRow("server down") << QStringLiteral("down") << QString()
                                 << QStringLiteral("отказал в соединении");
    QTest::newRow("404, empty") << QStringLiteral("404") << QString() << QStringLiteral("HTTP 404");
    QTest::newRow("404 with the site's page")
        << QStringLiteral("404-page") << QStringLiteral("Нет такой страницы") << QString();
    QTest::newRow("never answers")
        << QStringLiteral("silent") << QString() << QStringLiteral("не отвечает");
    QTest::newRow("reset in the middle")
        << QStringLiteral("reset") << QString() << QStringLiteral("прервалось");
}

void OpenChapterTest::failedLoads()
{
    QFETCH(QString, fault);
    QFETCH(QString, sitePageText);
    QFETCH(QString, reasonContains);
    const QString path = BookSiteServer::chapterPath(6);
    const QString address = bookRoot + path;

    if (fault == QLatin1String("down")) {
        m_site.stop();
    } else if (fault == QLatin1String("404")) {
        m_site.setResponse(path, BookSiteServer::Response::notFound());
    } else if (fault == QLatin1String("404-page")) {
        m_site.setResponse(path,
                           BookSiteServer::Response::notFound(
                               "<html><body><p id=\"site\">Нет такой страницы</p></body></html>"));
    } else if (fault == QLatin1String("silent")) {
        BookSiteServer::Response silent;
        silent.behaviour = BookSiteServer::Response::Behaviour::NeverAnswer;
        m_site.setResponse(path, silent);
    } else {
        BookSiteServer::Response reset;
        reset.body = QByteArray(64 * 1024, 'x');
        reset.behaviour = BookSiteServer::Response::Behaviour::ResetMidBody;
        m_site.setResponse(path, reset);
    }

    // A short stall limit keeps the never-answering case quick.
    QWebEngineView *view = engineView(*m_form);
    QVERIFY(setStallTimeout(view, 2000));

    open(6);
    // The failure changes nothing of the slide or the list.
    QCOMPARE(m_form->TabControl1->currentIndex(), 1);
    QVERIFY(m_form->Button6->isHidden());

    if (!sitePageText.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(elementText(view, QStringLiteral("site")), sitePageText, 15000);
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(elementText(view, QStringLiteral("address")), address, 15000);
    QVERIFY2(elementText(view, QStringLiteral("reason")).contains(reasonContains),
             qPrintable(elementText(view, QStringLiteral("reason"))));

    // The site comes back; the retry link loads the chapter.
    if (!m_site.isListening())
        QVERIFY(m_site.start());
    m_site.setChapterPages();
    evaluate(view, QStringLiteral("document.getElementById('retry').click()"));
    QTRY_COMPARE_WITH_TIMEOUT(elementText(view, QStringLiteral("chapter")),
                              QStringLiteral("Глава 6"), 15000);
}

void OpenChapterTest::defaultBuildAsksForTheBookSite()
{
    // The form as the program makes it, for the root fixed at build time.
    TForm2 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    RecordingBlocker blocker;
    QWebEngineProfile::defaultProfile()->setUrlRequestInterceptor(&blocker);
    QTest::mouseClick(form.Button2, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!blocker.requested.isEmpty(), 15000);
    QWebEngineProfile::defaultProfile()->setUrlRequestInterceptor(nullptr);
    QCOMPARE(blocker.requested.first().toString(),
             QStringLiteral(VARNELIK_EXPECTED_BOOK_SITE_ROOT "/Delphi2.html"));
}

QTEST_MAIN(OpenChapterTest)
#include "tst_openchapter.moc"
