// What the reader sees when the book site misbehaves, one row per fault,
// and how pages in different text encodings come out. The site is the
// loopback fixture, under a made-up host name mapped onto loopback, so
// pages come from a non-secure origin as on the real site.

#include "ReaderTestCase.h"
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

// A page of several megabytes of Russian text with a marker at its end.
QByteArray hugePage()
{
    QByteArray page = QByteArrayLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                                        "<title>Большая глава</title></head><body>");
    const QByteArray paragraph = QStringLiteral("<p>Абзац длинной главы о языке и среде.</p>\n").toUtf8();
    while (page.size() < 6 * 1024 * 1024)
        page += paragraph;
    page += QStringLiteral("<p id=\"site\">Конец главы</p></body></html>").toUtf8();
    return page;
}

const QString russianText = QStringLiteral("Глава о переменных и типах");

QByteArray encodedPage(const QByteArray &charsetMeta, const QByteArray &text)
{
    return "<!DOCTYPE html><html><head>" + charsetMeta + "<title>t</title></head><body><p id=\"site\">"
           + text + "</p></body></html>";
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
    // The faults are the site's: the engine starts in the first click, with
    // no warm-up to wait for.
    if (!showNewReader(root, EngineStart::FirstClick))
        return nullptr;
    QWebEngineView *view = engineView(*m_form);
    if (stallTimeoutMs > 0 && !setStallTimeout(view, stallTimeoutMs))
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

    const QString book = bookRoot;
    const QString noSite;
    const QByteArray sitePage = QStringLiteral("<html><body><p id=\"site\">Нет такой страницы</p></body></html>").toUtf8();

    QTest::newRow("refused") << Response() << book << noSite << QStringLiteral("отказал в соединении");
    QTest::newRow("host not found") << Response() << QStringLiteral("http://missing.example.test")
                                    << noSite << QStringLiteral("не найден");
    QTest::newRow("empty 404") << Response::notFound() << book << noSite << QStringLiteral("HTTP 404");
    QTest::newRow("404 with its own page") << Response::notFound(sitePage) << book
                                           << QStringLiteral("Нет такой страницы") << QString();
    QTest::newRow("empty 500") << Response::serverError() << book << noSite << QStringLiteral("HTTP 500");
    QTest::newRow("reset before headers") << Response::fault(Behaviour::ResetBeforeHeaders) << book
                                          << noSite << QStringLiteral("прервалось");
    QTest::newRow("reset mid body")
        << withBehaviour(Response::page(QByteArray(256 * 1024, 'x')), Behaviour::ResetMidBody) << book
        << noSite << QStringLiteral("прервалось");
    QTest::newRow("truncated body")
        << withBehaviour(Response::page(QByteArray(256 * 1024, 'x')), Behaviour::TruncatedBody) << book
        << noSite << QStringLiteral("испорченный ответ");
    // Chromium takes bytes with no status line as an answer of HTTP/0.9 on
    // the default port, as the real site's is: shown as plain text, no markup.
    QTest::newRow("garbage instead of HTTP") << Response::fault(Behaviour::Garbage) << book
                                             << QStringLiteral("text/plain: This is not HTTP at all.")
                                             << QString();
    QTest::newRow("redirect loop") << Response::redirect(chapterPath().toUtf8()) << book << noSite
                                   << QStringLiteral("по кругу");
    QTest::newRow("redirect to a file: address") << Response::redirect("file:///etc/passwd") << book
                                                 << noSite << QStringLiteral("недопустимый адрес");
    QTest::newRow("never answers") << Response::fault(Behaviour::NeverAnswer) << book << noSite
                                   << QStringLiteral("не отвечает");
    QTest::newRow("download (attachment)")
        << Response::attachment("chapter.zip", QByteArray(4096, 'z')) << book << noSite
        << QStringLiteral("прислал файл");
    QTest::newRow("download (PDF)") << Response::pdf() << book << noSite << QStringLiteral("прислал файл");
    QTest::newRow("page of several megabytes") << Response::page(hugePage()) << book
                                               << QStringLiteral("Конец главы") << QString();
}

void PageFaultsTest::faults()
{
    QFETCH(Response, response);
    QFETCH(QString, root);
    QFETCH(QString, siteText);
    QFETCH(QString, reasonContains);

    const QString testName = QString::fromLatin1(QTest::currentDataTag());
    if (testName == QLatin1String("refused"))
        m_site.stop();
    else
        m_site.setResponse(chapterPath(), response);
    const QDir downloads(QWebEngineProfile::defaultProfile()->downloadPath());
    const QStringList filesBefore = downloads.entryList(QDir::Files);

    // A short stall limit keeps the never-answering row quick; the others
    // keep the default, so that a slow machine does not look like a stall.
    const bool silent = response.behaviour == Behaviour::NeverAnswer;
    QWebEngineView *view = openFaultyChapter(root, silent ? 2000 : 0);
    QVERIFY(view);
    // The slide and the hidden button happen whatever the site does.
    QCOMPARE(m_form->TabControl1->currentIndex(), 1);
    QVERIFY(m_form->Button6->isHidden());

    const QString shownText = QStringLiteral(
        "(function(){var e=document.getElementById('site');"
        "return e ? e.textContent : document.contentType + ': ' + document.body.innerText.trim();})()");
    if (!siteText.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(view, shownText).toString(), siteText, patientMs);
    } else {
        const QString address = root + chapterPath();
        QTRY_COMPARE_WITH_TIMEOUT(elementText(view, QStringLiteral("address")), address, patientMs);
        const QString reason = elementText(view, QStringLiteral("reason"));
        QVERIFY2(reason.contains(reasonContains), qPrintable(reason));
        QCOMPARE(evaluate(view, QStringLiteral("document.getElementById('retry').href")).toString(),
                 address);
    }
    // Nothing of the site's ends up on disk, and the view is still on the site.
    QCOMPARE(downloads.entryList(QDir::Files), filesBefore);
    QCOMPARE(view->url().scheme(), QStringLiteral("http"));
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
    QTest::newRow("UTF-8, declared in the page") << encodedPage("<meta charset=\"utf-8\">", utf8) << html;
    QTest::newRow("UTF-8, undeclared") << encodedPage({}, utf8) << html;
    QTest::newRow("windows-1251, declared in the header")
        << encodedPage({}, cp1251) << QByteArray("text/html; charset=windows-1251");
    QTest::newRow("windows-1251, declared in the page")
        << encodedPage("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">", cp1251)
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
