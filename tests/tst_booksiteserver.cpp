#include "BookSiteServer.h"
#include "TestWaits.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

using Response = BookSiteServer::Response;
using Behaviour = BookSiteServer::Response::Behaviour;

namespace {

// Generous: the machine may be busy; a load that has to fail is given a short
// client-side limit instead.
constexpr int patientMs = 60000;
constexpr int impatientMs = 500;
// How long the server is watched for reading a request it must not read
// yet: it reads whatever has arrived as soon as this process's event loop
// runs, so this is plenty.
constexpr int unreadRequestWatchMs = 50;

struct Outcome
{
    bool finished = false;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0; // 0: no status line came
    QByteArray body;
    std::unique_ptr<QNetworkReply> reply;
};

} // namespace

class TestBookSiteServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void behaviours_data();
    void behaviours();
    void stopDropsOpenConnectionsAndRefusesNewOnes();
    void chapterPages();
    void manyLoadsAtOnce();
    void requestArrivingInPieces();
    void garbageIsNotHttp();
    void hostResolverRules();

private:
    std::unique_ptr<QNetworkReply> get(const QString &target, int transferTimeoutMs = patientMs);
    Outcome load(const QString &target, int transferTimeoutMs = patientMs);

    QNetworkAccessManager m_network;
    std::unique_ptr<BookSiteServer> m_server;
};

void TestBookSiteServer::init()
{
    m_server = std::make_unique<BookSiteServer>();
    QVERIFY(m_server->start());
    QVERIFY(m_server->port() != 0);
    m_server->setChapterPages();
}

void TestBookSiteServer::cleanup()
{
    m_server.reset();
}

std::unique_ptr<QNetworkReply> TestBookSiteServer::get(const QString &target, int transferTimeoutMs)
{
    QNetworkRequest request(QUrl(m_server->root() + target));
    request.setTransferTimeout(transferTimeoutMs);
    return std::unique_ptr<QNetworkReply>(m_network.get(request));
}

Outcome TestBookSiteServer::load(const QString &target, int transferTimeoutMs)
{
    Outcome outcome;
    outcome.reply = get(target, transferTimeoutMs);
    QNetworkReply *reply = outcome.reply.get();
    QSignalSpy finished(reply, &QNetworkReply::finished);
    outcome.finished = reply->isFinished() || finished.wait(patientMs);
    outcome.error = reply->error();
    outcome.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->isOpen()) // a reply the client gave up on is closed
        outcome.body = reply->readAll();
    return outcome;
}

void TestBookSiteServer::behaviours_data()
{
    QTest::addColumn<QString>("path"); // where the response is set
    QTest::addColumn<Response>("response");
    QTest::addColumn<QString>("target"); // what the client asks for
    QTest::addColumn<int>("transferTimeoutMs");
    QTest::addColumn<QNetworkReply::NetworkError>("error");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");   // checked only when the load succeeds
    QTest::addColumn<QByteArray>("header"); // "Name: value" the reply must carry, or empty
    QTest::addColumn<QStringList>("requestsSeen");

    const QByteArray page = QStringLiteral("<p>Страница</p>").toUtf8();
    const QString pagePath = QStringLiteral("/page.html");
    const QStringList justPage{pagePath};
    const auto ok = QNetworkReply::NoError;
    const auto closed = QNetworkReply::RemoteHostClosedError;
    const auto timedOut = QNetworkReply::OperationCanceledError;

    QTest::newRow("page") << pagePath << Response::page(page) << pagePath << patientMs << ok << 200
                          << page << QByteArray("Content-Type: text/html; charset=utf-8")
                          << justPage;
    QTest::newRow("query is ignored for lookup, kept in requests")
        << pagePath << Response::page(page) << u"/page.html?from=test"_s << patientMs << ok << 200
        << page << QByteArray() << QStringList{u"/page.html?from=test"_s};
    QTest::newRow("unknown path") << pagePath << Response::page(page) << u"/nowhere.html"_s
                                  << patientMs << QNetworkReply::ContentNotFoundError << 404
                                  << QByteArray() << QByteArray()
                                  << QStringList{u"/nowhere.html"_s};
    QTest::newRow("404 with a body")
        << pagePath << Response::notFound(page) << pagePath << patientMs
        << QNetworkReply::ContentNotFoundError << 404 << page << QByteArray() << justPage;
    QTest::newRow("500") << pagePath << Response::serverError() << pagePath << patientMs
                         << QNetworkReply::InternalServerError << 500 << QByteArray()
                         << QByteArray() << justPage;
    QTest::newRow("redirect is followed")
        << pagePath << Response::redirect("/Delphi2.html") << pagePath << patientMs << ok << 200
        << BookSiteServer::chapterPage(2) << QByteArray()
        << QStringList{pagePath, u"/Delphi2.html"_s};
    QTest::newRow("attachment") << pagePath << Response::attachment("book.zip", "PK\x03\x04")
                                << pagePath << patientMs << ok << 200 << QByteArray("PK\x03\x04")
                                << QByteArray(
                                       "Content-Disposition: attachment; filename=\"book.zip\"")
                                << justPage;
    QTest::newRow("pdf") << pagePath << Response::pdf() << pagePath << patientMs << ok << 200
                         << Response::minimalPdf() << QByteArray("Content-Type: application/pdf")
                         << justPage;

    Response slow = Response::page(page);
    slow.delayMs = 200;
    QTest::newRow("slow page arrives") << pagePath << slow << pagePath << patientMs << ok << 200
                                       << page << QByteArray() << justPage;
    Response tooSlow = Response::page(page);
    tooSlow.delayMs = 10 * 60 * 1000;
    QTest::newRow("slower than the client waits")
        << pagePath << tooSlow << pagePath << impatientMs << timedOut << 0 << QByteArray()
        << QByteArray() << justPage;
    QTest::newRow("never answers")
        << pagePath << Response::fault(Behaviour::NeverAnswer) << pagePath << impatientMs
        << timedOut << 0 << QByteArray() << QByteArray() << justPage;
    // Headers or not tells the two resets apart; Qt reports reset and close alike.
    QTest::newRow("reset before headers")
        << pagePath << Response::fault(Behaviour::ResetBeforeHeaders) << pagePath << patientMs
        << closed << 0 << QByteArray() << QByteArray() << justPage;
    QTest::newRow("reset mid body")
        << pagePath << Response::fault(Behaviour::ResetMidBody) << pagePath << patientMs << closed
        << 200 << QByteArray() << QByteArray() << justPage;
    QTest::newRow("truncated body")
        << pagePath << Response::fault(Behaviour::TruncatedBody) << pagePath << patientMs << closed
        << 200 << QByteArray() << QByteArray() << justPage;
    // Qt skips what is not a status line, so to it garbage looks like an empty answer;
    // garbageIsNotHttp() looks at the bytes themselves.
    QTest::newRow("garbage") << pagePath << Response::fault(Behaviour::Garbage) << pagePath
                             << patientMs << closed << 0 << QByteArray() << QByteArray()
                             << justPage;
}

void TestBookSiteServer::behaviours()
{
    QFETCH(QString, path);
    QFETCH(Response, response);
    QFETCH(QString, target);
    QFETCH(int, transferTimeoutMs);
    QFETCH(QNetworkReply::NetworkError, error);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, header);
    QFETCH(QStringList, requestsSeen);

    m_server->setResponse(path, response);
    const Outcome outcome = load(target, transferTimeoutMs);

    QVERIFY(outcome.finished);
    QCOMPARE(outcome.error, error);
    QCOMPARE(outcome.status, status);
    if (error == QNetworkReply::NoError || !body.isEmpty())
        QCOMPARE(outcome.body, body);
    if (!header.isEmpty()) {
        const qsizetype colon = header.indexOf(": ");
        QCOMPARE(outcome.reply->rawHeader(header.left(colon)), header.mid(colon + 2));
    }
    // Qt sends a request again after some failures, so each one is looked for, not counted.
    const QStringList seen = m_server->requests();
    for (const QString &request : requestsSeen)
        QVERIFY2(seen.contains(request), qPrintable(seen.join(u", ")));
}

void TestBookSiteServer::stopDropsOpenConnectionsAndRefusesNewOnes()
{
    m_server->setResponse(u"/hang.html"_s, Response::fault(Behaviour::NeverAnswer));
    QSignalSpy requested(m_server.get(), &BookSiteServer::requested);
    const std::unique_ptr<QNetworkReply> hanging = get(u"/hang.html"_s);
    QTRY_COMPARE_WITH_TIMEOUT(requested.count(), 1, patientMs);
    QCOMPARE(requested.constFirst().constFirst().toString(), u"/hang.html"_s);

    m_server->stop();
    QVERIFY(!m_server->isListening());
    QTRY_VERIFY_WITH_TIMEOUT(hanging->isFinished(), patientMs);
    QVERIFY(hanging->error() != QNetworkReply::NoError);
    QCOMPARE(load(u"/Delphi1.html"_s).error, QNetworkReply::ConnectionRefusedError);

    const quint16 port = m_server->port();
    QVERIFY(m_server->start());
    QCOMPARE(m_server->port(), port);
    QCOMPARE(load(u"/Delphi1.html"_s).error, QNetworkReply::NoError);
}

void TestBookSiteServer::chapterPages()
{
    for (int chapter = 1; chapter <= 11; ++chapter) {
        const Outcome outcome = load(BookSiteServer::chapterPath(chapter));
        QCOMPARE(outcome.error, QNetworkReply::NoError);
        QCOMPARE(outcome.reply->header(QNetworkRequest::ContentTypeHeader).toString(),
                 u"text/html; charset=utf-8"_s);
        const QString text = QString::fromUtf8(outcome.body);
        const QString caption = QStringLiteral("Глава %1").arg(chapter);
        QVERIFY(text.contains(QStringLiteral("<title>%1</title>").arg(caption)));
        QVERIFY(text.contains(
            QRegularExpression(QStringLiteral("id=\"chapter\"[^>]*>%1<").arg(caption))));
    }
    QCOMPARE(load(u"/Delphi12.html"_s).status, 404);
}

void TestBookSiteServer::manyLoadsAtOnce()
{
    std::vector<std::unique_ptr<QNetworkReply>> replies;
    QStringList targets;
    for (int i = 0; i < 40; ++i) {
        targets.append(BookSiteServer::chapterPath(i % 11 + 1) + QStringLiteral("?n=%1").arg(i));
        replies.push_back(get(targets.constLast()));
    }
    for (const auto &reply : replies) {
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), patientMs);
        QCOMPARE(reply->error(), QNetworkReply::NoError);
    }
    QStringList seen = m_server->requests();
    seen.sort();
    targets.sort();
    QCOMPARE(seen, targets);
    // Every connection is closed and cleaned up once answered.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->openConnections(), 0, patientMs);
}

void TestBookSiteServer::requestArrivingInPieces()
{
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, m_server->port());
    QVERIFY(client.waitForConnected(patientMs));
    const QByteArray request = "GET /Delphi3.html HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    // Split one byte short of the blank line that ends the head: the server must wait for it.
    const qsizetype split = request.size() - 1;
    client.write(request.left(split));
    QVERIFY(client.waitForBytesWritten(patientMs));
    QTest::qWait(unreadRequestWatchMs);
    QVERIFY(m_server->requests().isEmpty());
    client.write(request.mid(split));

    QByteArray answer;
    connect(&client, &QTcpSocket::readyRead, this, [&] { answer += client.readAll(); });
    QTRY_COMPARE_WITH_TIMEOUT(client.state(), QAbstractSocket::UnconnectedState, patientMs);
    answer += client.readAll();
    QVERIFY2(answer.startsWith("HTTP/1.1 200 OK\r\n"), answer.constData());
    QVERIFY(answer.contains("\r\nConnection: close\r\n"));
    QVERIFY(answer.endsWith(BookSiteServer::chapterPage(3)));
    QCOMPARE(m_server->requests(), QStringList{u"/Delphi3.html"_s});
}

void TestBookSiteServer::garbageIsNotHttp()
{
    m_server->setResponse(u"/page.html"_s, Response::fault(Behaviour::Garbage));
    QTcpSocket client;
    QByteArray answer;
    connect(&client, &QTcpSocket::readyRead, this, [&] { answer += client.readAll(); });
    client.connectToHost(QHostAddress::LocalHost, m_server->port());
    QVERIFY(client.waitForConnected(patientMs));
    client.write("GET /page.html HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(client.state(), QAbstractSocket::UnconnectedState, patientMs);
    QVERIFY(!answer.isEmpty());
    QVERIFY2(!answer.startsWith("HTTP/"), answer.constData());
}

void TestBookSiteServer::hostResolverRules()
{
    QCOMPARE(
        BookSiteServer::hostResolverRules(u"book.example.test"_s, 18411),
        QByteArray(
            R"(--host-resolver-rules="MAP book.example.test 127.0.0.1:18411, MAP * ~NOTFOUND")"));
    QCOMPARE(m_server->root(), QStringLiteral("http://127.0.0.1:%1").arg(m_server->port()));
    QCOMPARE(m_server->root(u"book.example.test"_s),
             QStringLiteral("http://book.example.test:%1").arg(m_server->port()));
}

QTEST_GUILESS_MAIN(TestBookSiteServer)
#include "tst_booksiteserver.moc"
