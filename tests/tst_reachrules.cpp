// What a chapter page can reach and take, as rules that need neither a
// window nor the engine: which requests go to the reader's own machine or
// network and are refused, what of a mailto: link is handed to the mail
// program, and how much memory its process may take.

#include "webengine/rules/MailtoLink.h"
#include "webengine/rules/MemoryCeiling.h"
#include "webengine/rules/RequestPolicy.h"

#include <QTest>
#include <QUrl>

using RequestPolicy::Decision;
using RequestPolicy::HostKind;
using RequestPolicy::RequestKind;

Q_DECLARE_METATYPE(RequestPolicy::Decision)
Q_DECLARE_METATYPE(RequestPolicy::HostKind)
Q_DECLARE_METATYPE(RequestPolicy::RequestKind)

class ReachRulesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hostKind_data();
    void hostKind();
    void request_data();
    void request();
    void mailto_data();
    void mailto();
    void memoryCeiling_data();
    void memoryCeiling();
};

void ReachRulesTest::hostKind_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<HostKind>("kind");

    QTest::addRow("public name") << "book.example.org" << HostKind::Public;
    QTest::addRow("public IPv4") << "93.184.216.34" << HostKind::Public;
    QTest::addRow("public IPv6") << "2001:db8::1" << HostKind::Public;
    QTest::addRow("localhost") << "localhost" << HostKind::Loopback;
    QTest::addRow("localhost, capitals and final dot") << "LocalHost." << HostKind::Loopback;
    QTest::addRow("a subdomain of localhost") << "printer.localhost" << HostKind::Loopback;
    QTest::addRow("a name ending in localhost") << "notlocalhost" << HostKind::Public;
    QTest::addRow("127.0.0.1") << "127.0.0.1" << HostKind::Loopback;
    QTest::addRow("anywhere in 127/8") << "127.45.6.7" << HostKind::Loopback;
    QTest::addRow("127.1") << "127.1" << HostKind::Loopback;
    QTest::addRow("one number") << "2130706433" << HostKind::Loopback;
    QTest::addRow("hexadecimal and octal") << "0x7f.0.0.01" << HostKind::Loopback;
    QTest::addRow("final dot") << "127.0.0.1." << HostKind::Loopback;
    QTest::addRow("::1") << "::1" << HostKind::Loopback;
    QTest::addRow("::1 in brackets") << "[::1]" << HostKind::Loopback;
    QTest::addRow("::1 written out") << "0:0:0:0:0:0:0:1" << HostKind::Loopback;
    QTest::addRow("mapped 127.0.0.1") << "::ffff:127.0.0.1" << HostKind::Loopback;
    QTest::addRow("mapped, in hexadecimal") << "::ffff:7f00:1" << HostKind::Loopback;
    QTest::addRow("mapped public") << "::ffff:8.8.8.8" << HostKind::Public;
    QTest::addRow("10/8") << "10.1.2.3" << HostKind::Private;
    QTest::addRow("172.16/12, low end") << "172.16.0.1" << HostKind::Private;
    QTest::addRow("172.16/12, high end") << "172.31.255.255" << HostKind::Private;
    QTest::addRow("just past 172.16/12") << "172.32.0.1" << HostKind::Public;
    QTest::addRow("192.168/16") << "192.168.1.1" << HostKind::Private;
    QTest::addRow("shared address space 100.64/10") << "100.64.0.1" << HostKind::Private;
    QTest::addRow("just past 100.64/10") << "100.128.0.1" << HostKind::Public;
    QTest::addRow("unique local fc00::/7") << "fd12:3456::1" << HostKind::Private;
    QTest::addRow("mapped private") << "::ffff:192.168.0.1" << HostKind::Private;
    QTest::addRow("169.254/16") << "169.254.169.254" << HostKind::LinkLocal;
    QTest::addRow("fe80::/10") << "fe80::1" << HostKind::LinkLocal;
    QTest::addRow("fe80::/10 with a zone") << "fe80::1%eth0" << HostKind::LinkLocal;
    QTest::addRow("0.0.0.0") << "0.0.0.0" << HostKind::Unspecified;
    QTest::addRow("0") << "0" << HostKind::Unspecified;
    QTest::addRow("::") << "::" << HostKind::Unspecified;
    QTest::addRow("more than four parts is a name") << "127.0.0.0.1" << HostKind::Public;
    QTest::addRow("a part too large is a name") << "127.0.0.256" << HostKind::Public;
    QTest::addRow("broken IPv6 is not loopback") << "::1::" << HostKind::Public;
}

void ReachRulesTest::hostKind()
{
    QFETCH(QString, host);
    QFETCH(HostKind, kind);
    QCOMPARE(RequestPolicy::hostKind(host), kind);
}

void ReachRulesTest::request_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<RequestKind>("kind");
    QTest::addColumn<QString>("site");
    QTest::addColumn<Decision>("decision");

    const QString publicSite = QStringLiteral("http://book.example.org");
    const QString loopbackSite = QStringLiteral("http://127.0.0.1:18411");
    const auto other = RequestKind::Other;
    const auto webSocket = RequestKind::WebSocket;

    QTest::addRow("a page of the site")
        << "http://book.example.org/Delphi2.html" << other << publicSite << Decision::Allow;
    QTest::addRow("another public site")
        << "https://example.net/a.png" << other << publicSite << Decision::Allow;
    QTest::addRow("a public address")
        << "http://93.184.216.34/" << other << publicSite << Decision::Allow;
    QTest::addRow("loopback") << "http://127.0.0.1:8080/admin" << other << publicSite
                              << Decision::Refuse;
    QTest::addRow("localhost") << "http://localhost:631/" << other << publicSite
                               << Decision::Refuse;
    QTest::addRow("IPv6 loopback")
        << "http://[::1]:9000/r" << other << publicSite << Decision::Refuse;
    QTest::addRow("mapped IPv6 loopback")
        << "http://[::ffff:127.0.0.1]/" << other << publicSite << Decision::Refuse;
    QTest::addRow("the router") << "http://192.168.0.1/" << other << publicSite << Decision::Refuse;
    QTest::addRow("link-local metadata")
        << "http://169.254.169.254/latest" << other << publicSite << Decision::Refuse;
    QTest::addRow("unspecified") << "http://0.0.0.0:8000/" << other << publicSite
                                 << Decision::Refuse;
    QTest::addRow("https to loopback")
        << "https://127.0.0.1/" << other << publicSite << Decision::Refuse;
    QTest::addRow("before any page of the site")
        << "http://127.0.0.1:18411/" << other << QString() << Decision::Refuse;
    QTest::addRow("data: reaches nothing")
        << "data:text/plain,x" << other << publicSite << Decision::Allow;

    QTest::addRow("a loopback site itself")
        << "http://127.0.0.1:18411/style.css" << other << loopbackSite << Decision::Allow;
    QTest::addRow("a loopback site, by its page")
        << "http://127.0.0.1:18411/a.png" << other << "http://127.0.0.1:18411/Delphi1.html"
        << Decision::Allow;
    QTest::addRow("another port on the site's host")
        << "http://127.0.0.1:18412/" << other << loopbackSite << Decision::Refuse;
    QTest::addRow("the site's host, default port")
        << "http://127.0.0.1/" << other << loopbackSite << Decision::Refuse;
    QTest::addRow("the site by another loopback address")
        << "http://127.0.0.2:18411/" << other << loopbackSite << Decision::Refuse;
    QTest::addRow("a localhost site")
        << "http://localhost:18411/x" << other << "http://localhost:18411" << Decision::Allow;
    QTest::addRow("the default port written out")
        << "http://192.168.1.5:80/x" << other << "http://192.168.1.5" << Decision::Allow;

    QTest::addRow("WebSocket to the site")
        << "ws://book.example.org/live" << webSocket << publicSite << Decision::Allow;
    QTest::addRow("WebSocket to the site, another port")
        << "wss://book.example.org:8443/" << webSocket << publicSite << Decision::Allow;
    QTest::addRow("WebSocket elsewhere")
        << "wss://example.net/" << webSocket << publicSite << Decision::Refuse;
    QTest::addRow("WebSocket to loopback")
        << "ws://127.0.0.1:9222/devtools" << webSocket << publicSite << Decision::Refuse;
    QTest::addRow("WebSocket before any page of the site")
        << "ws://book.example.org/" << webSocket << QString() << Decision::Refuse;
    QTest::addRow("WebSocket to a loopback site")
        << "ws://127.0.0.1:18411/ws" << webSocket << loopbackSite << Decision::Allow;
    QTest::addRow("WebSocket to another port of a loopback site")
        << "ws://127.0.0.1:18412/" << webSocket << loopbackSite << Decision::Refuse;
    QTest::addRow("WebSocket as http, elsewhere")
        << "http://example.net/ws" << webSocket << publicSite << Decision::Refuse;
}

void ReachRulesTest::request()
{
    QFETCH(QString, url);
    QFETCH(RequestKind, kind);
    QFETCH(QString, site);
    QFETCH(Decision, decision);
    QCOMPARE(RequestPolicy::decide(QUrl(url), kind, QUrl(site)), decision);
}

void ReachRulesTest::mailto_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("handed");

    QTest::addRow("address only") << "mailto:a@b.ru"
                                  << "mailto:a@b.ru";
    QTest::addRow("several addresses") << "mailto:a@b.ru,c@d.ru"
                                       << "mailto:a@b.ru,c@d.ru";
    QTest::addRow("the five headers kept, in order")
        << "mailto:a@b.ru?body=x&to=c@d.ru&subject=s&cc=e@f.ru&bcc=g@h.ru"
        << "mailto:a@b.ru?body=x&to=c@d.ru&subject=s&cc=e@f.ru&bcc=g@h.ru";
    QTest::addRow("attach dropped") << "mailto:a@b.ru?subject=s&attach=/etc/passwd&body=b"
                                    << "mailto:a@b.ru?subject=s&body=b";
    QTest::addRow("attachment and the like dropped")
        << "mailto:a@b.ru?attachment=~/.ssh/id_rsa&Attach=x&attachments=y&file=z&in-reply-to=q"
        << "mailto:a@b.ru";
    QTest::addRow("other headers dropped")
        << "mailto:a@b.ru?X-Mailer=evil&from=boss@b.ru&reply-to=x@y.ru&subject=s"
        << "mailto:a@b.ru?subject=s";
    QTest::addRow("names without case, written in lower case") << "mailto:a@b.ru?SUBJECT=s&Body=b"
                                                               << "mailto:a@b.ru?subject=s&body=b";
    QTest::addRow("an encoded name is read decoded") << "mailto:a@b.ru?%61ttach=x&%62ody=b"
                                                     << "mailto:a@b.ru?body=b";
    QTest::addRow("an escaped delimiter stays in its value")
        << "mailto:a@b.ru?subject=x%26attach%3D%2Fetc%2Fpasswd"
        << "mailto:a@b.ru?subject=x%26attach%3D%2Fetc%2Fpasswd";
    QTest::addRow("values as they are") << "mailto:a@b.ru?body=%D0%92%0D%0A2&subject=a+b"
                                        << "mailto:a@b.ru?body=%D0%92%0D%0A2&subject=a+b";
    QTest::addRow("repeated headers kept") << "mailto:?to=a@b.ru&to=c@d.ru"
                                           << "mailto:?to=a@b.ru&to=c@d.ru";
    QTest::addRow("no name, no value, empty fields dropped") << "mailto:a@b.ru?&=x&body&&cc=c@d.ru"
                                                             << "mailto:a@b.ru?cc=c@d.ru";
    QTest::addRow("fragment dropped") << "mailto:a@b.ru?subject=s#attach=x"
                                      << "mailto:a@b.ru?subject=s";
    QTest::addRow("not a mailto: link") << "tel:+123?attach=x"
                                        << "tel:+123?attach=x";
}

void ReachRulesTest::mailto()
{
    QFETCH(QString, link);
    QFETCH(QString, handed);
    QCOMPARE(MailtoLink::handedOver(QUrl(link)).toString(QUrl::FullyEncoded), handed);
}

void ReachRulesTest::memoryCeiling_data()
{
    QTest::addColumn<qint64>("physical");
    QTest::addColumn<qint64>("ceiling");

    constexpr qint64 mebibyte = qint64(1) << 20;
    constexpr qint64 gibibyte = qint64(1) << 30;
    QTest::addRow("the system does not say") << qint64(0) << 2 * gibibyte;
    QTest::addRow("1 GiB") << gibibyte << 256 * mebibyte;
    QTest::addRow("2 GiB") << 2 * gibibyte << 512 * mebibyte;
    QTest::addRow("6 GiB") << 6 * gibibyte << 1536 * mebibyte;
    QTest::addRow("8 GiB") << 8 * gibibyte << 2 * gibibyte;
    QTest::addRow("24 GiB") << 24 * gibibyte << 2 * gibibyte;
    QTest::addRow("1 TiB") << 1024 * gibibyte << 2 * gibibyte;
    // As the tests set it.
    QTest::addRow("a small ceiling of its own") << qint64(-1) << 400 * mebibyte;
}

void ReachRulesTest::memoryCeiling()
{
    QFETCH(qint64, physical);
    QFETCH(qint64, ceiling);
    if (physical >= 0)
        QCOMPARE(MemoryCeiling::forMachine(physical), ceiling);
    // A page growing at the fastest rate passes the ceiling just after a
    // check: by the next one it has not reached twice the ceiling, with
    // room left to end it, and the checks are never closer than the floor.
    const int interval = MemoryCeiling::checkIntervalMs(ceiling);
    const qint64 grownMeanwhile = MemoryCeiling::fastestGrowthBytesPerSecond * interval / 1000;
    QVERIFY2(grownMeanwhile <= ceiling / 2, qPrintable(QString::number(interval)));
    QVERIFY(interval >= MemoryCeiling::shortestCheckIntervalMs);
    QVERIFY(interval <= MemoryCeiling::longestCheckIntervalMs);
}

QTEST_GUILESS_MAIN(ReachRulesTest)
#include "tst_reachrules.moc"
