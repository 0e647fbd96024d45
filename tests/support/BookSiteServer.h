#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTcpServer>

class QTcpSocket;

// A stand-in for the book site that tests run in their own process: an HTTP/1.1
// server on 127.0.0.1 with a port chosen by the system. Every answer carries
// "Connection: close", so each load is one connection, and each page can be told
// to misbehave (answer late, never, cut off, reset, with garbage).
//
// To show it to Qt WebEngine under a made-up host name (127.0.0.1 is a secure
// origin, the real site is not), set QTWEBENGINE_CHROMIUM_FLAGS to
// hostResolverRules() before the engine starts, e.g. in the test's initMain().
// The engine only reads the variable once, so the port must be known by then:
// start the server there too, or restart a server later on the same port.
class BookSiteServer : public QObject
{
    Q_OBJECT

public:
    struct Response
    {
        enum class Behaviour {
            Normal,             // status line, headers, whole body, close
            NeverAnswer,        // read the request, then keep the connection open and silent
            ResetBeforeHeaders, // read the request, then reset the connection
            ResetMidBody,       // headers and half the body, then reset the connection
            TruncatedBody,      // Content-Length of the whole body, half of it sent, then close
            Garbage,            // bytes that are not HTTP, then close
            Trickle,            // headers, then the body in chunkSize pieces every chunkIntervalMs
        };

        int status = 200;
        // Content-Length and Connection are added by the server; do not list them here.
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        Behaviour behaviour = Behaviour::Normal;
        int delayMs = 0;           // wait this long after the request before doing anything
        int chunkSize = 1;         // Trickle: bytes per piece
        int chunkIntervalMs = 100; // Trickle: time between pieces

        static Response
        page(const QByteArray &body,
             const QByteArray &contentType = QByteArrayLiteral("text/html; charset=utf-8"));
        // A page of some length that behaves as asked: for the faults that cut a body short.
        static Response fault(Behaviour behaviour);
        static Response redirect(const QByteArray &location, int status = 302);
        static Response notFound(const QByteArray &body = {});
        static Response serverError(const QByteArray &body = {});
        static Response
        attachment(const QByteArray &fileName, const QByteArray &body,
                   const QByteArray &contentType = QByteArrayLiteral("application/octet-stream"));
        static Response pdf(const QByteArray &body = minimalPdf());
        static QByteArray minimalPdf();
    };

    explicit BookSiteServer(QObject *parent = nullptr);
    ~BookSiteServer() override;

    // Listens on 127.0.0.1. The first start takes any free port; a start after
    // stop() takes the same port again, so root() stays valid.
    bool start();
    // Stops listening and drops every open connection: new loads are refused.
    void stop();
    bool isListening() const;
    quint16 port() const;
    // "http://host:port" with no trailing slash.
    QString root(const QString &host = QStringLiteral("127.0.0.1")) const;
    // Connections accepted and not yet closed and cleaned up.
    int openConnections() const;

    // Pages are looked up by path; a query string in the request is ignored for
    // that (an exact path+query entry wins if there is one). Unknown paths get 404.
    void setPage(const QString &path, const QByteArray &body,
                 const QByteArray &contentType = QByteArrayLiteral("text/html; charset=utf-8"));
    void setResponse(const QString &path, const Response &response);
    void clearResponses();

    // Serves "/Delphi1.html" .. "/Delphi11.html": title and the element with
    // id="chapter" both read "Глава N".
    void setChapterPages();
    static QString chapterPath(int chapter);
    static QByteArray chapterPage(int chapter);

    // Request targets (path and query) in the order they arrived.
    QStringList requests() const;
    void clearRequests();

    // The QTWEBENGINE_CHROMIUM_FLAGS value that sends `host` to 127.0.0.1:port
    // and makes every other name unresolvable, so nothing leaves the machine.
    // The mapping replaces the port too: "http://host/..." reaches this server.
    // Under these rules 127.0.0.1 and localhost themselves no longer load in the
    // engine: use root(host) there.
    static QByteArray hostResolverRules(const QString &host, quint16 port);

Q_SIGNALS:
    void requested(const QString &path);

private:
    void acceptConnections();
    void readRequest(QTcpSocket *socket);
    Response responseFor(const QString &target) const;
    static void answer(QTcpSocket *socket, const Response &response);
    static void trickle(QTcpSocket *socket, const Response &response, qsizetype sent);

    QTcpServer m_server;
    quint16 m_port = 0;
    QHash<QString, Response> m_responses;
    QStringList m_requests;
};

// For QTest data columns.
Q_DECLARE_METATYPE(BookSiteServer::Response)
