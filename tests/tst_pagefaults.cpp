// What the reader sees when the book site misbehaves, one row per fault,
// and how pages in different text encodings come out. The site is the
// loopback fixture, under a made-up host name mapped onto loopback, so
// pages come from a non-secure origin as on the real site.

#include "ReaderTestCase.h"
#include "TestWaits.h"
#include "Unit2.h"

#include <QDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <memory>

using namespace ReaderTest;
using Response = BookSiteServer::Response;
using Behaviour = BookSiteServer::Response::Behaviour;

namespace {

constexpr int patientMs = 60000;
constexpr int chapterRow = 6;

QString chapterPath()
{
    return BookSiteServer::chapterPath(chapterRow);
}

Response withBehaviour(Response response, Behaviour behaviour)
{
    response.behaviour = behaviour;
    return response;
}

Response withHeader(Response response, const QByteArray &name, const QByteArray &value)
{
    response.headers.append({name, value});
    return response;
}

Response withStatus(Response response, int status)
{
    response.status = status;
    return response;
}

// Whole and readable, but the server holds its picture for ever.
QByteArray pageWithHeldPicture()
{
    return QStringLiteral(
               "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>t</title></head>"
               "<body><p id=\"site\">Глава с картинкой</p><img src=\"/held.png\"></body></html>")
        .toUtf8();
}

// A page that arrives a few bytes at a time, for some seconds in all.
Response tricklingPage()
{
    Response response = Response::page(
        QStringLiteral(
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>t</title></head><body>"
            "<p id=\"site\">Медленная глава</p></body></html>")
            .toUtf8());
    response.behaviour = Behaviour::Trickle;
    response.chunkSize = 4;
    response.chunkIntervalMs = 150;
    return response;
}

// The headers and the first bytes of a page, then nothing for an hour.
Response heldAfterHeaders()
{
    Response response = tricklingPage();
    response.chunkIntervalMs = 3600 * 1000;
    return response;
}

// Each step sends the engine on to the next one: `count` redirects in all.
void setRedirectChain(BookSiteServer &site, int count)
{
    for (int step = 0; step < count; ++step)
        site.setResponse(
            QStringLiteral("/step%1.html").arg(step),
            Response::redirect(QByteArray("/step") + QByteArray::number(step + 1) + ".html"));
}

// A page of several megabytes of Russian text with a marker at its end.
QByteArray hugePage()
{
    QByteArray page = QByteArrayLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                                        "<title>Большая глава</title></head><body>");
    const QByteArray paragraph =
        QStringLiteral("<p>Абзац длинной главы о языке и среде.</p>\n").toUtf8();
    while (page.size() < 6 * 1024 * 1024)
        page += paragraph;
    page += QStringLiteral("<p id=\"site\">Конец главы</p></body></html>").toUtf8();
    return page;
}

const QString russianText = QStringLiteral("Глава о переменных и типах");

QByteArray encodedPage(const QByteArray &charsetMeta, const QByteArray &text)
{
    return "<!DOCTYPE html><html><head>" + charsetMeta
        + "<title>t</title></head><body><p id=\"site\">" + text + "</p></body></html>";
}

} // namespace

class PageFaultsTest : public ReaderTestCase
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void faults_data();
    void faults();
    void textEncodings_data();
    void textEncodings();

private:
    QWebEngineView *openFaultyChapter(const QString &root = bookRoot, int stallTimeoutMs = 0);
};

void PageFaultsTest::init()
{
    // Each test opens its own window, for the root it needs.
    resetBookSite();
}

QWebEngineView *PageFaultsTest::openFaultyChapter(const QString &root, int stallTimeoutMs)
{
    if (!showNewReader(root))
        return nullptr;
    QWebEngineView *view = engineView(*m_form);
    if (stallTimeoutMs > 0 && !setStallTimeout(view, stallTimeoutMs))
        return nullptr;
    // These rows are the site's faults, not a page that keeps its process
    // busy: on a slow machine (the sanitizer build) laying out the page of
    // several megabytes can take longer than the reader's answer limit.
    if (!view->page()->setProperty("answerTimeout", patientMs))
        return nullptr;
    openChapter(*m_form, chapterRow);
    return view;
}

void PageFaultsTest::faults_data()
{
    QTest::addColumn<Response>("response");
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("siteText");       // the site's answer shows this
    QTest::addColumn<QString>("reasonContains"); // else our failure page says this
    QTest::addColumn<int>("stallTimeoutMs");     // a short stall limit for this row, or 0

    const QString book = bookRoot;
    const QString noSite;
    const QByteArray sitePage =
        QStringLiteral("<html><body><p id=\"site\">Нет такой страницы</p></body></html>").toUtf8();

    QTest::newRow("refused") << Response() << book << noSite
                             << QStringLiteral("отказал в соединении") << 0;
    QTest::newRow("host not found") << Response() << QStringLiteral("http://missing.example.test")
                                    << noSite << QStringLiteral("не найден") << 0;
    QTest::newRow("empty 404") << Response::notFound() << book << noSite
                               << QStringLiteral("HTTP 404") << 0;
    QTest::newRow("404 with its own page")
        << Response::notFound(sitePage) << book << QStringLiteral("Нет такой страницы") << QString()
        << 0;
    QTest::newRow("empty 500") << Response::serverError() << book << noSite
                               << QStringLiteral("HTTP 500") << 0;
    QTest::newRow("reset before headers") << Response::fault(Behaviour::ResetBeforeHeaders) << book
                                          << noSite << QStringLiteral("прервалось") << 0;
    QTest::newRow("reset mid body")
        << withBehaviour(Response::page(QByteArray(256 * 1024, 'x')), Behaviour::ResetMidBody)
        << book << noSite << QStringLiteral("прервалось") << 0;
    QTest::newRow("truncated body")
        << withBehaviour(Response::page(QByteArray(256 * 1024, 'x')), Behaviour::TruncatedBody)
        << book << noSite << QStringLiteral("испорченный ответ") << 0;
    // Chromium takes bytes with no status line as an answer of HTTP/0.9 on
    // the default port, as the real site's is: shown as plain text, no markup.
    QTest::newRow("garbage instead of HTTP")
        << Response::fault(Behaviour::Garbage) << book
        << QStringLiteral("text/plain: This is not HTTP at all.") << QString() << 0;
    QTest::newRow("redirect loop") << Response::redirect(chapterPath().toUtf8()) << book << noSite
                                   << QStringLiteral("по кругу") << 0;
    QTest::newRow("redirect to a file: address")
        << Response::redirect("file:///etc/passwd") << book << noSite
        << QStringLiteral("недопустимый адрес") << 0;
    QTest::newRow("never answers") << Response::fault(Behaviour::NeverAnswer) << book << noSite
                                   << QStringLiteral("не отвечает") << 2000;
    QTest::newRow("download (attachment)")
        << Response::attachment("chapter.zip", QByteArray(4096, 'z')) << book << noSite
        << QStringLiteral("прислал файл") << 0;
    QTest::newRow("download (PDF)")
        << Response::pdf() << book << noSite << QStringLiteral("прислал файл") << 0;

    QTest::newRow("page of several megabytes")
        << Response::page(hugePage()) << book << QStringLiteral("Конец главы") << QString() << 0;
    // A readable page stays whatever its pictures do; a slow page that keeps
    // coming is not given up.
    QTest::newRow("readable page, picture held")
        << Response::page(pageWithHeldPicture()) << book << QStringLiteral("Глава с картинкой")
        << QString() << 1500;
    QTest::newRow("page arriving slowly")
        << tricklingPage() << book << QStringLiteral("Медленная глава") << QString() << 1500;
    QTest::newRow("headers, then nothing")
        << heldAfterHeaders() << book << noSite << QStringLiteral("не отвечает") << 1500;
    // Loads that end without a page of the book.
    QTest::newRow("204 No Content") << withStatus(Response::page({}), 204) << book << noSite
                                    << QStringLiteral("пустой ответ") << 0;
    QTest::newRow("empty 200") << Response::page({}) << book << noSite
                               << QStringLiteral("пустую страницу") << 0;
    for (const char *target :
         {"qrc:/index.html", "varnelik-test:chapter", "mailto:author@example.test",
          "ws://book.example.test/socket", "view-source:http://book.example.test/"}) {
        QTest::newRow(qPrintable(QStringLiteral("redirect to ")
                                 + QString::fromLatin1(target).section(u':', 0, 0) + u':'))
            << Response::redirect(target) << book << noSite << QStringLiteral("не открывает") << 0;
    }
    QTest::newRow("redirect to a very long address")
        << Response::redirect("/long?" + QByteArray(200000, 'a')) << book << noSite
        << QStringLiteral("слишком длинный") << 0;
    QTest::newRow("30 redirects") << Response::redirect("/step0.html") << book << noSite
                                  << QStringLiteral("слишком много раз") << 0;
    QTest::newRow("headers too large")
        << withHeader(Response::page("x"), "X-Filler", QByteArray(300 * 1024, 'h')) << book
        << noSite << QStringLiteral("слишком большой") << 0;
    QTest::newRow("broken compression")
        << withHeader(Response::page(QByteArray(4096, 'x')), "Content-Encoding", "gzip") << book
        << noSite << QStringLiteral("сжат") << 0;
    // A login is never asked for, nor tried with empty credentials.
    QTest::newRow("401 with the site's own page")
        << withHeader(withStatus(Response::page(sitePage), 401), "WWW-Authenticate",
                      "Basic realm=\"book\"")
        << book << QStringLiteral("Нет такой страницы") << QString() << 0;
    QTest::newRow("empty 401") << withHeader(withStatus(Response::page({}), 401),
                                             "WWW-Authenticate", "Basic realm=\"book\"")
                               << book << noSite << QStringLiteral("войти") << 0;
    QTest::newRow("407 from the site") << withHeader(withStatus(Response::page({}), 407),
                                                     "Proxy-Authenticate", "Basic realm=\"proxy\"")
                                       << book << noSite << QStringLiteral("прокси") << 0;
}

void PageFaultsTest::faults()
{
    QFETCH(Response, response);
    QFETCH(QString, root);
    QFETCH(QString, siteText);
    QFETCH(QString, reasonContains);
    QFETCH(int, stallTimeoutMs);

    const QString testName = QString::fromLatin1(QTest::currentDataTag());
    if (testName == QLatin1String("refused"))
        m_site.stop();
    else
        m_site.setResponse(chapterPath(), response);
    m_site.setResponse(QStringLiteral("/held.png"), Response::fault(Behaviour::NeverAnswer));
    setRedirectChain(m_site, 30);
    const QDir downloads(QWebEngineProfile::defaultProfile()->downloadPath());
    const QStringList filesBefore = downloads.entryList(QDir::Files);

    // A short stall limit keeps the silent rows quick; the others keep the
    // default, so that a slow machine does not look like a stall.
    QWebEngineView *view = openFaultyChapter(root, stallTimeoutMs);
    QVERIFY(view);
    // The slide and the hidden button happen whatever the site does.
    QCOMPARE(m_form->TabControl1->currentIndex(), 1);
    QVERIFY(m_form->Button6->isHidden());

    const QString shownText = QStringLiteral("(function(){var e=document.getElementById('site');"
                                             "return e ? e.textContent : document.contentType + ': "
                                             "' + document.body.innerText.trim();})()");
    if (!siteText.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(view, shownText).toString(), siteText, patientMs);
        if (stallTimeoutMs > 0) {
            // Well past the stall limit, the page is still there.
            QTest::qWait(2 * stallTimeoutMs);
            QCOMPARE(evaluate(view, shownText).toString(), siteText);
        }
    } else {
        const QString address = root + chapterPath();
        // (A chapter that comes as a file is first told as one with no page.)
        QTRY_VERIFY_WITH_TIMEOUT(
            elementText(view, QStringLiteral("reason")).contains(reasonContains), patientMs);
        QCOMPARE(elementText(view, QStringLiteral("address")), address);
        QCOMPARE(evaluate(view, QStringLiteral("document.getElementById('retry').href")).toString(),
                 address);
        // The reason wraps to the narrow window.
        QVERIFY(evaluate(view,
                         QStringLiteral("document.documentElement.scrollWidth"
                                        " <= document.documentElement.clientWidth"))
                    .toBool());
    }
    // Nothing of the site's ends up on disk, and the view is still on the site.
    QCOMPARE(downloads.entryList(QDir::Files), filesBefore);
    // (A chapter that comes as a file gets its failure page after the one
    // for a load with no page; the address is a data: one in between.)
    QTRY_COMPARE_WITH_TIMEOUT(view->url().scheme(), QStringLiteral("http"), patientMs);
}

void PageFaultsTest::textEncodings_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");

    const QByteArray utf8 = russianText.toUtf8();
    // The same text in windows-1251, byte by byte.
    QByteArray cp1251;
    for (QChar c : russianText) {
        const ushort u = c.unicode();
        cp1251 += u >= 0x0410 && u <= 0x044F ? char(u - 0x0410 + 0xC0) : char(u);
    }
    const QByteArray html = "text/html";

    QTest::newRow("UTF-8, declared in the header")
        << encodedPage({}, utf8) << QByteArray("text/html; charset=utf-8");
    QTest::newRow("UTF-8, declared in the page")
        << encodedPage("<meta charset=\"utf-8\">", utf8) << html;
    QTest::newRow("UTF-8, undeclared") << encodedPage({}, utf8) << html;
    QTest::newRow("windows-1251, declared in the header")
        << encodedPage({}, cp1251) << QByteArray("text/html; charset=windows-1251");
    QTest::newRow("windows-1251, declared in the page") << encodedPage(
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">", cp1251)
                                                        << html;
    QTest::newRow("windows-1251, undeclared") << encodedPage({}, cp1251) << html;
}

void PageFaultsTest::textEncodings()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    m_site.setPage(chapterPath(), body, contentType);

    QWebEngineView *view = openFaultyChapter();
    QVERIFY(view);
    QTRY_COMPARE_WITH_TIMEOUT(elementText(view, QStringLiteral("site")), russianText, patientMs);
}

QTEST_MAIN(PageFaultsTest)
#include "tst_pagefaults.moc"
