// What a chapter page off the network can reach: its scripts run, in the
// script engine's interpreter alone and without WebAssembly; what a chapter
// does not need (WebGL, plugins, the PDF viewer) is not there; and nothing
// it does reaches another service on the reader's machine, while the book
// site itself and a clicked link to another site load.

#include "ReaderTestCase.h"
#include "TestWaits.h"
#include "Unit2.h"

#include <QSignalSpy>
#include <QTest>
#include <QWebEngineProfile>
#include <QWebEngineView>

using namespace ReaderTest;

namespace {

constexpr int patientMs = 30000;

// Another site on the reader's machine: a second loopback port, and a name
// that the engine maps onto it, as a public site's name would be.
const QString otherPublicHost = QStringLiteral("other.example.test");

} // namespace

class PageReachTest : public ReaderTestCase
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void scriptsRunWithoutCompilers();
    void unneededFeaturesAreAbsent_data();
    void unneededFeaturesAreAbsent();
    void otherLocalServicesAreOutOfReach();
    void linksLeadToPublicSitesOnly_data();
    void linksLeadToPublicSitesOnly();

private:
    QWebEngineView *openPage(int row, const QByteArray &page);
    QString result() { return elementText(m_view, QStringLiteral("result")); }

    // The other service on the reader's machine.
    BookSiteServer m_local;
    QWebEngineView *m_view = nullptr;
};

void PageReachTest::initTestCase()
{
    QVERIFY(m_local.start());
    QVERIFY(startBookSite());
    // 127.0.0.1 itself is left to the system, so that nothing but the guard
    // stands between a page and the second port; every other name is
    // unresolvable.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            QByteArray("--host-resolver-rules=\"MAP ") + bookHost.toUtf8()
                + " 127.0.0.1:" + QByteArray::number(m_site.port()) + ", MAP "
                + otherPublicHost.toUtf8() + " 127.0.0.1:" + QByteArray::number(m_local.port())
                + ", EXCLUDE 127.0.0.1, MAP * ~NOTFOUND\"");
}

void PageReachTest::init()
{
    m_local.clearResponses();
    m_local.clearRequests();
    ReaderTestCase::init();
    m_view = engineView(*m_form);
    QVERIFY(m_view);
}

void PageReachTest::cleanup()
{
    m_view = nullptr;
    ReaderTestCase::cleanup();
}

QWebEngineView *PageReachTest::openPage(int row, const QByteArray &page)
{
    m_site.setPage(BookSiteServer::chapterPath(row), page);
    clickTabHeader(*m_form, 0);
    openChapter(*m_form, row);
    return m_view;
}

void PageReachTest::scriptsRunWithoutCompilers()
{
    // A hot loop runs all the same, only in the interpreter.
    openPage(1,
             scriptPage(QStringLiteral("var s = 0; for (var i = 0; i < 100000; ++i) s += i;"
                                       "report(typeof WebAssembly + ' ' + s);")));
    QTRY_COMPARE_WITH_TIMEOUT(result(), QStringLiteral("undefined 4999950000"), patientMs);
}

void PageReachTest::unneededFeaturesAreAbsent_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("outcome");

    QTest::addRow("WebGL") << QStringLiteral(
        "var c = document.createElement('canvas');"
        "report(!!(c.getContext('webgl') || c.getContext('experimental-webgl')));")
                           << QStringLiteral("false");
    QTest::addRow("WebGL 2") << QStringLiteral(
        "report(!!document.createElement('canvas').getContext('webgl2'));")
                             << QStringLiteral("false");
    QTest::addRow("plugins") << QStringLiteral("report(navigator.plugins.length);")
                             << QStringLiteral("0");
    QTest::addRow("PDF viewer") << QStringLiteral("report(navigator.pdfViewerEnabled);")
                                << QStringLiteral("false");
    // A plain canvas still draws.
    QTest::addRow("2D canvas") << QStringLiteral(
        "var g = document.createElement('canvas').getContext('2d'); g.fillRect(0, 0, 1, 1);"
        "report(g.getImageData(0, 0, 1, 1).data[3]);")
                               << QStringLiteral("255");
}

void PageReachTest::unneededFeaturesAreAbsent()
{
    QFETCH(QString, script);
    QFETCH(QString, outcome);
    openPage(1, scriptPage(script));
    QTRY_COMPARE_WITH_TIMEOUT(result(), outcome, patientMs);
}

void PageReachTest::otherLocalServicesAreOutOfReach()
{
    // The profile's guard, which says what it refuses. (It lives in the
    // engine module, which the test does not link.)
    QObject *guard = nullptr;
    for (QObject *child : QWebEngineProfile::defaultProfile()->children()) {
        if (child->inherits("LocalNetworkGuard"))
            guard = child;
    }
    QVERIFY(guard);
    QSignalSpy refused(guard, SIGNAL(refused(QUrl)));

    // The same WebSocket and form post, to another port of the reader's
    // machine and to the book site.
    const QString local = QStringLiteral("127.0.0.1:%1").arg(m_local.port());
    const QString script =
        QStringLiteral(
            "function socket(address) { try { new WebSocket(address); } catch (e) {} }"
            "function post(frame, address) {"
            " var f = document.createElement('iframe'); f.name = frame; "
            "document.body.appendChild(f);"
            " var form = document.createElement('form'); form.method = 'POST'; form.action = "
            "address;"
            " form.target = frame; var i = document.createElement('input'); i.name = 'k';"
            " i.value = frame; form.appendChild(i); document.body.appendChild(form); "
            "form.submit(); }"
            "socket('ws://%2/ws-local'); post('local', 'http://%2/post-local');"
            "socket('ws://%1/ws-site'); post('site', 'http://%1/post-site'); report('sent');")
            .arg(bookHost, local);
    openPage(1, scriptPage(script));
    QTRY_COMPARE_WITH_TIMEOUT(result(), QStringLiteral("sent"), patientMs);
    const auto refusedAddress = [&refused](const QString &path) {
        for (const QList<QVariant> &arguments : refused) {
            if (arguments.at(0).toUrl().path() == path)
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(refusedAddress(QStringLiteral("/ws-local"))
                                 && refusedAddress(QStringLiteral("/post-local")),
                             patientMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_site.requests().contains(QStringLiteral("/ws-site"))
                                 && m_site.requests().contains(QStringLiteral("/post-site")),
                             patientMs);
    // Refused, so they never arrive.
    QVERIFY2(m_local.requests().isEmpty(), qPrintable(m_local.requests().join(u' ')));
}

void PageReachTest::linksLeadToPublicSitesOnly_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("followed");
    QTest::addRow("another site by its name") << otherPublicHost << true;
    QTest::addRow("another port of the reader's machine") << QStringLiteral("127.0.0.1") << false;
}

void PageReachTest::linksLeadToPublicSitesOnly()
{
    QFETCH(QString, host);
    QFETCH(bool, followed);
    m_local.setPage(QStringLiteral("/elsewhere.html"),
                    "<!DOCTYPE html><html><head><title>e</title></head><body>"
                    "<p id=\"elsewhere\">другой сайт</p></body></html>");
    const QString address = followed
        ? QStringLiteral("http://%1/elsewhere.html").arg(host)
        : QStringLiteral("http://%1:%2/elsewhere.html").arg(host).arg(m_local.port());
    openPage(1,
             scriptPage(QStringLiteral("report('ready');"),
                        QStringLiteral("<a id=\"link\" href=\"%1\" style=\"display:block;"
                                       "font-size:40px\">ссылка</a>")
                            .arg(address)));
    QTRY_COMPARE_WITH_TIMEOUT(result(), QStringLiteral("ready"), patientMs);
    QVERIFY(clickElement(m_view, QStringLiteral("link")));
    if (followed) {
        QTRY_COMPARE_WITH_TIMEOUT(elementText(m_view, QStringLiteral("elsewhere")),
                                  QStringLiteral("другой сайт"), patientMs);
        return;
    }
    // The failure page, for the address the link led to; nothing arrived.
    QTRY_VERIFY_WITH_TIMEOUT(elementText(m_view, QStringLiteral("reason"))
                                 .contains(QStringLiteral("не открывает адреса этого компьютера")),
                             patientMs);
    QCOMPARE(elementText(m_view, QStringLiteral("address")), address);
    QVERIFY2(m_local.requests().isEmpty(), qPrintable(m_local.requests().join(u' ')));
}

QTEST_MAIN(PageReachTest)
#include "tst_pagereach.moc"
