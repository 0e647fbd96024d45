#include "BookSiteServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#endif

namespace {

// A request head longer than this is not one of ours; refuse it rather than buffer it.
constexpr qint64 maxRequestHeadSize = 64 * 1024;

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return QByteArrayLiteral("OK");
    case 204:
        return QByteArrayLiteral("No Content");
    case 301:
        return QByteArrayLiteral("Moved Permanently");
    case 302:
        return QByteArrayLiteral("Found");
    case 303:
        return QByteArrayLiteral("See Other");
    case 307:
        return QByteArrayLiteral("Temporary Redirect");
    case 308:
        return QByteArrayLiteral("Permanent Redirect");
    case 400:
        return QByteArrayLiteral("Bad Request");
    case 401:
        return QByteArrayLiteral("Unauthorized");
    case 403:
        return QByteArrayLiteral("Forbidden");
    case 404:
        return QByteArrayLiteral("Not Found");
    case 431:
        return QByteArrayLiteral("Request Header Fields Too Large");
    case 500:
        return QByteArrayLiteral("Internal Server Error");
    case 503:
        return QByteArrayLiteral("Service Unavailable");
    default:
        return QByteArrayLiteral("Status");
    }
}

QByteArray head(const BookSiteServer::Response &response)
{
    QByteArray text = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
        + reasonPhrase(response.status) + "\r\n";
    for (const auto &[name, value] : response.headers)
        text += name + ": " + value + "\r\n";
    text += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    text += "Connection: close\r\n\r\n";
    return text;
}

// abort() alone ends with a FIN when nothing is left unread. Lingering for zero
// seconds makes the close a real reset, which clients report differently
// (Chromium: ERR_CONNECTION_RESET rather than ERR_EMPTY_RESPONSE).
void resetConnection(QTcpSocket *socket)
{
#ifdef Q_OS_UNIX
    const linger immediately{1, 0};
    ::setsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &immediately,
                 static_cast<socklen_t>(sizeof immediately));
#endif
    socket->abort();
    socket->deleteLater();
}

} // namespace

BookSiteServer::Response BookSiteServer::Response::page(const QByteArray &body,
                                                        const QByteArray &contentType)
{
    Response response;
    response.headers = {{QByteArrayLiteral("Content-Type"), contentType}};
    response.body = body;
    return response;
}

BookSiteServer::Response BookSiteServer::Response::fault(Behaviour behaviour)
{
    QByteArray body = QByteArrayLiteral(
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Fault</title></head><body>");
    body += QByteArray(2048, 'x');
    body += "</body></html>";
    Response response = page(body);
    response.behaviour = behaviour;
    return response;
}

BookSiteServer::Response BookSiteServer::Response::redirect(const QByteArray &location, int status)
{
    Response response;
    response.status = status;
    response.headers = {{QByteArrayLiteral("Location"), location}};
    return response;
}

BookSiteServer::Response BookSiteServer::Response::notFound(const QByteArray &body)
{
    Response response = page(body);
    response.status = 404;
    return response;
}

BookSiteServer::Response BookSiteServer::Response::serverError(const QByteArray &body)
{
    Response response = page(body);
    response.status = 500;
    return response;
}

BookSiteServer::Response BookSiteServer::Response::attachment(const QByteArray &fileName,
                                                              const QByteArray &body,
                                                              const QByteArray &contentType)
{
    Response response = page(body, contentType);
    response.headers.append(
        {QByteArrayLiteral("Content-Disposition"), "attachment; filename=\"" + fileName + '"'});
    return response;
}

BookSiteServer::Response BookSiteServer::Response::pdf(const QByteArray &body)
{
    return page(body, QByteArrayLiteral("application/pdf"));
}

QByteArray BookSiteServer::Response::minimalPdf()
{
    // Enough for a browser to take it as a PDF document; nobody is meant to read it.
    return QByteArrayLiteral("%PDF-1.4\n"
                             "1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
                             "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
                             "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]>>endobj\n"
                             "trailer<</Root 1 0 R>>\n"
                             "%%EOF\n");
}

BookSiteServer::BookSiteServer(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &BookSiteServer::acceptConnections);
}

BookSiteServer::~BookSiteServer()
{
    stop();
}

bool BookSiteServer::start()
{
    if (m_server.isListening())
        return true;
    if (!m_server.listen(QHostAddress::LocalHost, m_port))
        return false;
    m_port = m_server.serverPort();
    return true;
}

void BookSiteServer::stop()
{
    m_server.close();
    // Accepted sockets are the server's children; pending answers are timers on them.
    const auto sockets = m_server.findChildren<QTcpSocket *>();
    for (QTcpSocket *socket : sockets) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

bool BookSiteServer::isListening() const
{
    return m_server.isListening();
}

quint16 BookSiteServer::port() const
{
    return m_port;
}

int BookSiteServer::openConnections() const
{
    return static_cast<int>(m_server.findChildren<QTcpSocket *>().size());
}

QString BookSiteServer::root(const QString &host) const
{
    return QStringLiteral("http://%1:%2").arg(host).arg(m_port);
}

void BookSiteServer::setPage(const QString &path, const QByteArray &body,
                             const QByteArray &contentType)
{
    setResponse(path, Response::page(body, contentType));
}

void BookSiteServer::setResponse(const QString &path, const Response &response)
{
    m_responses.insert(path, response);
}

void BookSiteServer::clearResponses()
{
    m_responses.clear();
}

QString BookSiteServer::chapterPath(int chapter)
{
    return QStringLiteral("/Delphi%1.html").arg(chapter);
}

QByteArray BookSiteServer::chapterPage(int chapter)
{
    const QString caption = QStringLiteral("Глава %1").arg(chapter);
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"ru\"><head><meta charset=\"utf-8\">"
                          "<title>%1</title></head>\n<body><h1 id=\"chapter\">%1</h1>"
                          "<p>Текст страницы для проверки.</p></body></html>\n")
        .arg(caption)
        .toUtf8();
}

void BookSiteServer::setChapterPages()
{
    for (int chapter = 1; chapter <= 11; ++chapter)
        setPage(chapterPath(chapter), chapterPage(chapter));
}

QStringList BookSiteServer::requests() const
{
    return m_requests;
}

void BookSiteServer::clearRequests()
{
    m_requests.clear();
}

QByteArray BookSiteServer::hostResolverRules(const QString &host, quint16 port)
{
    return "--host-resolver-rules=\"MAP " + host.toUtf8() + " 127.0.0.1:" + QByteArray::number(port)
        + ", MAP * ~NOTFOUND\"";
}

void BookSiteServer::acceptConnections()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void BookSiteServer::readRequest(QTcpSocket *socket)
{
    // The head may come in pieces; Qt keeps what has arrived until all of it is here.
    const QByteArray arrived = socket->peek(socket->bytesAvailable());
    const qsizetype headEnd = arrived.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        if (arrived.size() > maxRequestHeadSize) {
            socket->disconnect(this);
            Response tooLarge;
            tooLarge.status = 431;
            answer(socket, tooLarge);
        }
        return;
    }
    // One request per connection: whatever follows is read and ignored, so that
    // closing never finds unread data (which would turn the close into a reset).
    socket->disconnect(this);
    connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
    socket->readAll();

    const QList<QByteArray> requestLine =
        arrived.left(headEnd).split('\n').constFirst().trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine.at(2).startsWith("HTTP/")) {
        Response badRequest;
        badRequest.status = 400;
        answer(socket, badRequest);
        return;
    }
    const QString target = QString::fromLatin1(requestLine.at(1));
    m_requests.append(target);
    const Response response = responseFor(target);
    // Tell the test before answering, so it sees the request even if it never gets an answer.
    Q_EMIT requested(target);

    if (response.delayMs > 0) {
        // The timer belongs to the socket: a dropped connection takes its answer with it.
        QTimer::singleShot(response.delayMs, socket,
                           [socket, response] { answer(socket, response); });
    } else {
        answer(socket, response);
    }
}

BookSiteServer::Response BookSiteServer::responseFor(const QString &target) const
{
    if (const auto exact = m_responses.constFind(target); exact != m_responses.cend())
        return *exact;
    const QString path = target.section(QLatin1Char('?'), 0, 0);
    if (const auto byPath = m_responses.constFind(path); byPath != m_responses.cend())
        return *byPath;
    return Response::notFound();
}

void BookSiteServer::answer(QTcpSocket *socket, const Response &response)
{
    if (socket->state() != QAbstractSocket::ConnectedState)
        return;
    using Behaviour = Response::Behaviour;
    const QByteArray halfBody = response.body.left(response.body.size() / 2);
    switch (response.behaviour) {
    case Behaviour::Normal:
        socket->write(head(response) + response.body);
        socket->disconnectFromHost();
        break;
    case Behaviour::NeverAnswer:
        break;
    case Behaviour::ResetBeforeHeaders:
        resetConnection(socket);
        break;
    case Behaviour::ResetMidBody:
        socket->write(head(response) + halfBody);
        socket->flush(); // hand it to the system before the reset throws away what is unsent
        resetConnection(socket);
        break;
    case Behaviour::TruncatedBody:
        socket->write(head(response) + halfBody);
        socket->disconnectFromHost();
        break;
    case Behaviour::Garbage:
        socket->write(QByteArrayLiteral("This is not HTTP at all.\r\n\r\n"));
        socket->disconnectFromHost();
        break;
    case Behaviour::Trickle:
        socket->write(head(response));
        trickle(socket, response, 0);
        break;
    }
}

void BookSiteServer::trickle(QTcpSocket *socket, const Response &response, qsizetype sent)
{
    if (socket->state() != QAbstractSocket::ConnectedState)
        return;
    if (sent >= response.body.size()) {
        socket->disconnectFromHost();
        return;
    }
    socket->write(response.body.mid(sent, response.chunkSize));
    const qsizetype next = sent + qMax(1, response.chunkSize);
    // The timer belongs to the socket: a dropped connection stops the trickle.
    QTimer::singleShot(response.chunkIntervalMs, socket,
                       [socket, response, next] { trickle(socket, response, next); });
}
