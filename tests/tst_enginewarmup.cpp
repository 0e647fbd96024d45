// The engine's warm-up after the window appears: it asks no server for
// anything and changes nothing the reader sees, and the first chapter then
// opens in the same native window, with no way back to the warm-up page.

#include "Unit2.h"
#include "controls/EngineModule.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWebEngineHistory>
#include <QWebEngineView>

#include <memory>

namespace {

// A loopback site that serves one small page for any path and keeps the
// paths asked for.
class RecordingSite : public QObject
{
public:
    QStringList requests;

    bool start()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray head = socket->readAll();
                    requests.append(QString::fromLatin1(head.split(' ').value(1)));
                    const QByteArray body = "<!DOCTYPE html><meta charset=\"utf-8\"><h1 id=\"chapter\">x</h1>";
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
                                  "Connection: close\r\nContent-Length: "
                                  + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        return m_server.listen(QHostAddress::LocalHost);
    }
    QString root() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

private:
    QTcpServer m_server;
};

QWebEngineView *engineView(const TForm2 &form)
{
    return qobject_cast<QWebEngineView *>(form.WebBrowser1->viewWidget());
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
    void firstChapterKeepsTheWindowAndHasNoWayBack();

private:
    RecordingSite m_site;
    std::unique_ptr<TForm2> m_form;
};

void EngineWarmUpTest::initTestCase()
{
    EngineModule::setDirectory(QStringLiteral(VARNELIK_MODULE_OUTPUT_DIR));
    QVERIFY(m_site.start());
}

void EngineWarmUpTest::init()
{
    m_site.requests.clear();
    m_form = std::make_unique<TForm2>(m_site.root());
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QTRY_VERIFY_WITH_TIMEOUT(m_form->WebBrowser1->isWarm(), 15000);
    // The warm-up page has finished loading in the engine.
    QTRY_COMPARE_WITH_TIMEOUT(engineView(*m_form)->url(), QUrl(QStringLiteral("about:blank")), 15000);
}

void EngineWarmUpTest::cleanup()
{
    m_form.reset();
}

void EngineWarmUpTest::warmUpAsksNothingAndShowsNothing()
{
    QVERIFY(m_site.requests.isEmpty());
    QCOMPARE(m_form->TabControl1->currentIndex(), 0);
    QVERIFY(!m_form->TabControl1->isSliding());
    QVERIFY(m_form->WebBrowser1->URL().isEmpty());
    const QList<TButton *> buttons = m_form->TabItem1->findChildren<TButton *>();
    QCOMPARE(buttons.size(), 11);
    for (TButton *button : buttons)
        QVERIFY(button->isVisible());
    QVERIFY(!engineView(*m_form)->isVisible());
}

void EngineWarmUpTest::firstChapterKeepsTheWindowAndHasNoWayBack()
{
    const WId window = m_form->winId();
    QTest::mouseClick(m_form->Button1, Qt::LeftButton);
    QWebEngineView *view = engineView(*m_form);
    QTRY_COMPARE_WITH_TIMEOUT(view->url(), QUrl(m_site.root() + QStringLiteral("/Delphi1.html")), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(!view->page()->isLoading(), 15000);
    QCOMPARE(m_form->winId(), window);
    QCOMPARE(m_form->windowHandle()->surfaceType(), QSurface::RasterSurface);
    QCOMPARE(m_site.requests.value(0), QStringLiteral("/Delphi1.html"));
    QTRY_VERIFY_WITH_TIMEOUT(!view->history()->canGoBack(), 5000);
}

QTEST_MAIN(EngineWarmUpTest)
#include "tst_enginewarmup.moc"
