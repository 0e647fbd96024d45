// The page's rules that need neither a window nor the engine: which
// addresses a chapter page may lead to, the zoom steps, the failure
// page's text, which must show whatever address and reason it is given as
// text and never as markup, and how many loads a page may start by itself.

#include "webengine/rules/FailurePage.h"
#include "webengine/rules/NavigationPolicy.h"
#include "webengine/rules/SelfLoadLimit.h"
#include "webengine/rules/ZoomSteps.h"

#include <QTest>
#include <QUrl>

using NavigationPolicy::Decision;
using NavigationPolicy::Source;

Q_DECLARE_METATYPE(NavigationPolicy::Decision)
Q_DECLARE_METATYPE(NavigationPolicy::Source)
Q_DECLARE_METATYPE(FailurePage::ErrorDomain)

namespace {

// The text of an escaped HTML fragment, or a null string if the fragment
// holds markup of its own.
QString htmlText(const QString &fragment)
{
    if (fragment.contains(QLatin1Char('<')) || fragment.contains(QLatin1Char('>'))
        || fragment.contains(QLatin1Char('"'))) {
        return QString();
    }
    QString text = fragment;
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&#39;"), QLatin1String("'"));
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

// What the failure page holds between `open` and the next `close`.
QString between(const QString &html, const QString &open, const QString &close)
{
    const qsizetype start = html.indexOf(open);
    if (start < 0)
        return QString();
    const qsizetype from = start + open.size();
    const qsizetype end = html.indexOf(close, from);
    return end < 0 ? QString() : html.mid(from, end - from);
}

// `count` events of one letter, `stepMs` apart from `from`: "L0 L100 ...".
QString repeated(QChar what, int count, int from = 0, int stepMs = 10)
{
    QStringList events;
    for (int i = 0; i < count; ++i)
        events.append(what + QString::number(from + i * stepMs));
    return events.join(u' ');
}

} // namespace

class PageRulesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void navigation_data();
    void navigation();
    void zoomSteps_data();
    void zoomSteps();
    void failurePageEscapes_data();
    void failurePageEscapes();
    void failurePageSize_data();
    void failurePageSize();
    void failureReasons_data();
    void failureReasons();
    void selfLoadLimit_data();
    void selfLoadLimit();
};

void PageRulesTest::navigation_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<Source>("source");
    QTest::addColumn<bool>("clickedLink");
    QTest::addColumn<QString>("linkUnderPointer");
    QTest::addColumn<Decision>("expected");

    const QString mail =
        QStringLiteral("mailto:author@example.test?subject=%D0%93%D0%BB%D0%B0%D0%B2%D0%B0");
    const QString custom = QStringLiteral("varnelik-test:open/chapter?id=6");
    const Source page = Source::Page;

    // Web pages are followed however they come.
    QTest::newRow("http, the reader's") << QStringLiteral("http://book.example.test/Delphi1.html")
                                        << Source::Reader << false << QString() << Decision::Follow;
    QTest::newRow("https, clicked")
        << QStringLiteral("https://book.example.test/") << page << true
        << QStringLiteral("https://book.example.test/") << Decision::Follow;
    QTest::newRow("http, in a frame")
        << QStringLiteral("http://elsewhere.example.test/") << Source::PageFrame << false
        << QString() << Decision::Follow;
    QTest::newRow("javascript:, clicked")
        << QStringLiteral("javascript:void(0)") << page << true
        << QStringLiteral("javascript:void(0)") << Decision::Follow;
    // The engine's own documents: the reader's, and a page's frames, but
    // never the whole view from the page, which would leave it empty.
    const QString blob =
        QStringLiteral("blob:http://book.example.test/4f6c7f2e-5d7a-4a57-9d25-0f1e2b3c4d5e");
    for (const QString &address : {QStringLiteral("about:blank"), QStringLiteral("about:srcdoc"),
                                   QStringLiteral("data:text/html,<p>x</p>"), blob}) {
        QTest::addRow("%s, the reader's", qPrintable(address))
            << address << Source::Reader << false << QString() << Decision::Follow;
        QTest::addRow("%s, in a frame", qPrintable(address))
            << address << Source::PageFrame << false << QString() << Decision::Follow;
        QTest::addRow("%s, the page's", qPrintable(address))
            << address << page << false << QString() << Decision::Refuse;
        QTest::addRow("%s, clicked under the pointer", qPrintable(address))
            << address << page << true << address << Decision::Refuse;
    }
    for (const char *address : {"about:config", "ABOUT:blank", "about:blank#top", "about:"}) {
        QTest::addRow("%s, the page's", address)
            << QString::fromLatin1(address) << page << false << QString() << Decision::Refuse;
    }

    // Local and engine-internal addresses never, not even from a click on them.
    for (const char *address : {"file:///etc/hostname", "qrc:/resources/x.png", "chrome://gpu",
                                "view-source:http://book.example.test/", "ftp://example.test/x",
                                "ws://example.test/", "relative/page.html"}) {
        QTest::addRow("%s, clicked under the pointer", address)
            << QString::fromLatin1(address) << page << true << QString::fromLatin1(address)
            << Decision::Refuse;
    }

    // Another program's address: offered only for the clicked link under the pointer.
    QTest::newRow("mailto:, clicked under the pointer")
        << mail << page << true << mail << Decision::OfferHandOver;
    // Only the schemes the reader hands over; a click on any other is refused aloud.
    for (const char *address : {"varnelik-test:open/chapter?id=6", "tel:+70000000000",
                                "ms-msdt:/id PCWDiagnostic", "search-ms:query=x", "MAILTO-X:a@b"}) {
        QTest::addRow("%s, clicked under the pointer", address)
            << QString::fromLatin1(address) << page << true << QString::fromLatin1(address)
            << Decision::RefuseOtherProgram;
    }
    QTest::newRow("mailto: in capitals, clicked under the pointer")
        << QStringLiteral("MAILTO:author@example.test") << page << true
        << QStringLiteral("MAILTO:author@example.test") << Decision::OfferHandOver;
    QTest::newRow("mailto:, the pointer's link written decoded")
        << mail << page << true << QStringLiteral("mailto:author@example.test?subject=Глава")
        << Decision::OfferHandOver;
    QTest::newRow("mailto:, not a clicked link")
        << mail << page << false << mail << Decision::Refuse;
    QTest::newRow("mailto:, clicked with no link under the pointer")
        << mail << page << true << QString() << Decision::Refuse;
    QTest::newRow("custom scheme, a click on another link (script or redirect)")
        << custom << page << true << QStringLiteral("http://book.example.test/away.html")
        << Decision::Refuse;
    QTest::newRow("custom scheme, the pointer's link differs in its query")
        << custom << page << true << QStringLiteral("varnelik-test:open/chapter?id=7")
        << Decision::Refuse;
}

void PageRulesTest::navigation()
{
    QFETCH(QString, address);
    QFETCH(Source, source);
    QFETCH(bool, clickedLink);
    QFETCH(QString, linkUnderPointer);
    QFETCH(Decision, expected);
    QCOMPARE(NavigationPolicy::decide(QUrl(address), source, clickedLink, QUrl(linkUnderPointer)),
             expected);
}

void PageRulesTest::zoomSteps_data()
{
    QTest::addColumn<qreal>("from");
    QTest::addColumn<qreal>("larger");
    QTest::addColumn<qreal>("smaller");

    QTest::addRow("100%%") << 1.0 << 1.1 << 0.9;
    QTest::addRow("67%%") << 2.0 / 3.0 << 0.75 << 0.5;
    QTest::addRow("33%%, as the engine gives it back") << 0.3333334 << 0.5 << 0.25;
    QTest::addRow("between steps") << 1.05 << 1.1 << 1.0;
    QTest::addRow("smallest") << 0.25 << 1.0 / 3.0 << 0.25;
    QTest::addRow("largest") << 5.0 << 5.0 << 4.0;
    QTest::addRow("below the smallest") << 0.1 << 0.25 << 0.25;
    QTest::addRow("above the largest") << 9.0 << 5.0 << 5.0;
}

void PageRulesTest::zoomSteps()
{
    QFETCH(qreal, from);
    QFETCH(qreal, larger);
    QFETCH(qreal, smaller);
    QCOMPARE(ZoomSteps::larger(from), larger);
    QCOMPARE(ZoomSteps::smaller(from), smaller);
}

void PageRulesTest::failurePageEscapes_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("reason");

    QTest::newRow("plain") << QStringLiteral("http://book.example.test/Delphi3.html")
                           << QStringLiteral("сервер книги не ответил вовремя");
    QTest::newRow("markup in the path and the reason")
        << QStringLiteral("http://book.example.test/\"><script>alert(1)</script>")
        << QStringLiteral("<img src=x onerror=alert(1)>");
    QTest::newRow("quotes that would end the link's attribute")
        << QStringLiteral("http://book.example.test/?a=\"onmouseover=\"alert(1)#'x'")
        << QStringLiteral("\"quoted\" and 'single'");
    QTest::newRow("what already looks escaped stays as written")
        << QStringLiteral("http://book.example.test/?q=&lt;b&gt;&amp;x=1")
        << QStringLiteral("&lt;b&gt; &amp; &#39;");
    QTest::newRow("the end of the reason's element")
        << QStringLiteral("http://book.example.test/Delphi1.html#</code>")
        << QStringLiteral("</span><a href=\"http://evil.example.test/\">сюда</a>");
    QTest::newRow("Cyrillic address") << QStringLiteral("http://книга.example.test/Глава 1.html")
                                      << QStringLiteral("ошибка загрузки -2 (net::ERR_FAILED)");
}

void PageRulesTest::failurePageEscapes()
{
    QFETCH(QString, address);
    QFETCH(QString, reason);
    const QUrl url(address);
    const QString html = FailurePage::html(url, reason);

    // The input adds no element: as many tags as for a plain address and reason.
    const QString plain =
        FailurePage::html(QUrl(QStringLiteral("http://a.test/")), QStringLiteral("b"));
    QCOMPARE(html.count(QLatin1Char('<')), plain.count(QLatin1Char('<')));

    // The reader sees the address and the reason as given, and the retry
    // link goes to the address itself.
    QCOMPARE(
        htmlText(between(html, QStringLiteral("<code id=\"address\">"), QStringLiteral("</code>"))),
        url.toDisplayString());
    QCOMPARE(
        htmlText(between(html, QStringLiteral("<span id=\"reason\">"), QStringLiteral("</span>"))),
        reason);
    const QString href =
        htmlText(between(html, QStringLiteral("<a id=\"retry\" href=\""), QStringLiteral("\">")));
    QCOMPARE(QUrl(href, QUrl::StrictMode), url);
}

void PageRulesTest::failurePageSize_data()
{
    QTest::addColumn<int>("pathLength");
    QTest::addColumn<bool>("retryLink");

    // The engine shows a page given as text only up to 2 MB, in base64; the
    // longest address it takes is 2 MB.
    QTest::newRow("short") << 20 << true;
    QTest::newRow("200 000 characters") << 200000 << true;
    QTest::newRow("2 MB") << 2 * 1024 * 1024 << false;
}

void PageRulesTest::failurePageSize()
{
    QFETCH(int, pathLength);
    QFETCH(bool, retryLink);
    // Cyrillic letters: each takes six characters when encoded.
    const QUrl url(QStringLiteral("http://book.example.test/")
                   + QString(pathLength / 6, QChar(0x0416)));
    const QString html = FailurePage::html(url, QStringLiteral("причина"));

    QVERIFY2(html.toUtf8().toBase64().size() < 2 * 1024 * 1024,
             qPrintable(QString::number(html.size())));
    const QString shown =
        htmlText(between(html, QStringLiteral("<code id=\"address\">"), QStringLiteral("</code>")));
    QVERIFY(url.toDisplayString().startsWith(shown.chopped(pathLength > 200 ? 1 : 0)));
    QVERIFY(shown.size() <= FailurePage::maxShownAddressLength + 1);
    const QString href =
        htmlText(between(html, QStringLiteral("<a id=\"retry\" href=\""), QStringLiteral("\">")));
    QCOMPARE(!href.isEmpty(), retryLink);
    if (retryLink)
        QCOMPARE(QUrl(href, QUrl::StrictMode), url);
}

void PageRulesTest::failureReasons_data()
{
    using Domain = FailurePage::ErrorDomain;
    QTest::addColumn<Domain>("domain");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("contains");

    QTest::newRow("certificate authority")
        << Domain::Certificate << -202 << QStringLiteral("сертификат");
    QTest::newRow("certificate, reported as a connection error")
        << Domain::Connection << -201 << QStringLiteral("сертификат");
    QTest::newRow("headers too big")
        << Domain::Connection << -325 << QStringLiteral("слишком большой");
    QTest::newRow("broken compression") << Domain::Connection << -330 << QStringLiteral("сжатый");
    QTest::newRow("too many redirects")
        << Domain::Connection << -310 << QStringLiteral("слишком много раз");
    QTest::newRow("invalid address") << Domain::Connection << -300 << QStringLiteral("адрес");
    QTest::newRow("refused by the reader, Qt 6.4")
        << Domain::Internal << -20 << QStringLiteral("локальной сети");
    QTest::newRow("refused by the reader, Qt 6.8")
        << Domain::Internal << -10 << QStringLiteral("локальной сети");
    QTest::newRow("401") << Domain::HttpStatusCode << 401 << QStringLiteral("войти");
    QTest::newRow("414") << Domain::HttpStatusCode << 414 << QStringLiteral("слишком длинный");
    QTest::newRow("an error with no words of its own")
        << Domain::Internal << -9999 << QStringLiteral("ошибка -9999");
}

void PageRulesTest::failureReasons()
{
    QFETCH(FailurePage::ErrorDomain, domain);
    QFETCH(int, code);
    QFETCH(QString, contains);
    const QString reason = FailurePage::reason(domain, code);
    QVERIFY2(reason.contains(contains), qPrintable(reason));
    // The engine's own names are not for the reader.
    QVERIFY2(!reason.contains(QLatin1String("ERR_")), qPrintable(reason));
}

void PageRulesTest::selfLoadLimit_data()
{
    // Events, each a letter and a time in ms: L a load of the page's own, R a
    // redirect, O any other navigation, I the reader's key or click, C a
    // chapter asked for. Then the verdict on each L, R and O in turn: a
    // allowed, s refused and refusing from now on, r refused.
    QTest::addColumn<QString>("events");
    QTest::addColumn<QString>("verdicts");

    QTest::newRow("five loads within the window, then one too many")
        << repeated(u'L', 6, 0, 1000) << QStringLiteral("aaaaas");
    QTest::newRow("the window holds a load exactly its length earlier")
        << QStringLiteral("L0 L2500 L5000 L7500 L9000 L10000") << QStringLiteral("aaaaas");
    QTest::newRow("loads spread wider than the short window, within the long one")
        << repeated(u'L', 12, 0, 2600) << QString(10, u'a') + QStringLiteral("sr");
    QTest::newRow("a reload every 2.1 s, stopped at the eleventh")
        << repeated(u'L', 11, 0, 2100) << QString(10, u'a') + u's';
    QTest::newRow("the long window holds a load exactly its length earlier")
        << repeated(u'L', 11, 0, 6000) << QString(10, u'a') + u's';
    QTest::newRow("loads spread wider than the long window")
        << repeated(u'L', 15, 0, 6100) << QString(15, u'a');
    QTest::newRow("25 redirects, then one too many")
        << repeated(u'R', 26) << QString(25, u'a') + u's';
    QTest::newRow("loads and redirects counted apart")
        << repeated(u'L', 5) + u' ' + repeated(u'R', 25, 100) << QString(30, u'a');
    QTest::newRow("links count against no limit") << repeated(u'O', 40) << QString(40, u'a');
    QTest::newRow("refused, links and redirects too, until the reader acts") << repeated(u'L', 6)
            + QStringLiteral(" L100 R110 O120 I5000 L6500 O6600") << QStringLiteral("aaaaasrrraa");
    QTest::newRow("loads within the grace after a key are the reader's")
        << QStringLiteral("I0 ") + repeated(u'L', 10, 10, 90) << QString(10, u'a');
    QTest::newRow("the grace ends, the count starts afresh")
        << QStringLiteral("I0 ") + repeated(u'L', 6, 1000) << QStringLiteral("aaaaas");
    QTest::newRow("a key counts afresh") << repeated(u'L', 5) + QStringLiteral(" I100 ")
            + repeated(u'L', 5, 1200) << QString(10, u'a');
    QTest::newRow("a chapter ends the refusal and counts afresh, with no grace")
        << repeated(u'L', 6) + QStringLiteral(" C100 ") + repeated(u'L', 6, 110)
        << QStringLiteral("aaaaasaaaaas");
}

void PageRulesTest::selfLoadLimit()
{
    QFETCH(QString, events);
    QFETCH(QString, verdicts);
    SelfLoadLimit limit;
    QString given;
    for (const QString &event : events.split(u' ')) {
        const qint64 at = event.mid(1).toLongLong();
        switch (event.at(0).unicode()) {
        case u'I':
            limit.readerActed(at);
            continue;
        case u'C':
            limit.restart();
            continue;
        default:
            break;
        }
        const auto kind = event.at(0) == u'L' ? SelfLoadLimit::Kind::Load
            : event.at(0) == u'R'             ? SelfLoadLimit::Kind::Redirect
                                              : SelfLoadLimit::Kind::Other;
        switch (limit.pageStarts(kind, at)) {
        case SelfLoadLimit::Verdict::Allow:
            given += u'a';
            break;
        case SelfLoadLimit::Verdict::StartRefusing:
            given += u's';
            break;
        case SelfLoadLimit::Verdict::Refuse:
            given += u'r';
            break;
        }
        QCOMPARE(limit.isRefusing(), given.endsWith(u's') || given.endsWith(u'r'));
    }
    QCOMPARE(given, verdicts);
}

QTEST_GUILESS_MAIN(PageRulesTest)

#include "tst_pagerules.moc"
