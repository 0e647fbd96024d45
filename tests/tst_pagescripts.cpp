// What a chapter page's scripts and links can and cannot do to the reader:
// dialogs, leaving the page, new windows, links to other programs and
// permission requests. Pages come from the loopback site under a made-up
// host name, a non-secure origin as on the real site.

#include "ReaderTestCase.h"
#include "TestWaits.h"
#include "Unit2.h"
#include "webengine/page/PermissionRequests.h"
#include "webengine/view/ExternalLinkPrompt.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

using namespace ReaderTest;
using Response = BookSiteServer::Response;

namespace {

constexpr int patientMs = 30000;

// Waits until the failure page for `address` shows, with a reason that
// holds `reason`, and a retry link to the address. Seen once is enough:
// the engine may cut the failure page short and it is given again, so its
// text goes for a moment and comes back, which QTRY_*'s second look after
// the condition held would count as a failure.
bool failurePageShown(QWebEngineView *view, const QString &address, const QString &reason,
                      int timeoutMs)
{
    return QTest::qWaitFor(
        [&] {
            const QString shownReason = elementText(view, QStringLiteral("reason"));
            return !shownReason.isEmpty() && shownReason.contains(reason)
                && elementText(view, QStringLiteral("address")) == address
                && evaluate(view, QStringLiteral("document.getElementById('retry').href"))
                       .toString()
                == address;
        },
        timeoutMs);
}
const QString testScheme = QStringLiteral("varnelik-test");

QString linkTo(const QString &href)
{
    return QStringLiteral(
               "<a id=\"link\" href=\"%1\" style=\"display:block;font-size:40px\">ссылка</a>")
        .arg(href);
}

} // namespace

class PageScriptsTest : public ReaderTestCase
{
    Q_OBJECT

public Q_SLOTS:
    void handOver(const QUrl &url) { m_handedOver.append(url); }

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void scriptDialogs_data();
    void scriptDialogs();
    void beforeUnloadVeto();
    void windowOpenFlood_data();
    void windowOpenFlood();
    void otherProgramLinks_data();
    void otherProgramLinks();
    void engineDocumentsInTheView_data();
    void engineDocumentsInTheView();
    void pageToolTips_data();
    void pageToolTips();
    void permissionRequests_data();
    void permissionRequests();
    void runawayPages_data();
    void runawayPages();
    void heldUpNextChapter_data();
    void heldUpNextChapter();
    void historySteps_data();
    void historySteps();

private:
    QWebEngineView *openPage(int row, const QByteArray &page);
    void openRunawayThenNext();
    QString result() { return elementText(m_view, QStringLiteral("result")); }

    QWebEngineView *m_view = nullptr;
    QList<QUrl> m_handedOver;
};

void PageScriptsTest::initTestCase()
{
    ReaderTestCase::initTestCase();
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), this, "handOver");
    QDesktopServices::setUrlHandler(testScheme, this, "handOver");
}

void PageScriptsTest::init()
{
    m_handedOver.clear();
    ReaderTestCase::init();
    m_view = engineView(*m_form);
    QVERIFY(m_view);
}

void PageScriptsTest::cleanup()
{
    // Nothing the page did may leave a box open.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    m_view = nullptr;
    ReaderTestCase::cleanup();
}

// Serves `page` as chapter `row` and opens it as the reader does.
QWebEngineView *PageScriptsTest::openPage(int row, const QByteArray &page)
{
    m_site.setPage(BookSiteServer::chapterPath(row), page);
    clickTabHeader(*m_form, 0);
    openChapter(*m_form, row);
    return m_view;
}

void PageScriptsTest::scriptDialogs_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("outcome");

    QTest::newRow("alert") << QStringLiteral(
        "report(alert('Внимание') === undefined ? 'went on' : '');")
                           << QStringLiteral("went on");
    QTest::newRow("confirm") << QStringLiteral("report(confirm('Продолжить?'));")
                             << QStringLiteral("false");
    QTest::newRow("prompt") << QStringLiteral("report(prompt('Пароль?', 'секрет'));")
                            << QStringLiteral("null");
    QTest::newRow("alerts in a loop")
        << QStringLiteral("for (var i = 0; i < 200; ++i) alert(i); report('went on');")
        << QStringLiteral("went on");
    QTest::newRow("print") << QStringLiteral("window.print(); report('went on');")
                           << QStringLiteral("went on");
    // Nothing a page stores is kept in the reader's process.
    QTest::newRow("IndexedDB") << QStringLiteral(
        "try { var r = indexedDB.open('book'); r.onsuccess = function(){ report('opened'); };"
        " r.onerror = function(){ report('refused'); }; } catch (e) { report('refused'); }")
                               << QStringLiteral("refused");
    QTest::newRow("local storage")
        << QStringLiteral("try { localStorage.setItem('k', 'v'); report('stored'); } catch (e) { "
                          "report('refused'); }")
        << QStringLiteral("refused");
    QTest::newRow("cache storage")
        << QStringLiteral("(window.caches ? caches.open('c').then(function(){ report('opened'); },"
                          " function(){ report('refused'); }) : report('refused'));")
        << QStringLiteral("refused");
    // What a page writes to its console goes nowhere (see the program test).
    QTest::newRow("console flood")
        << QStringLiteral("for (var i = 0; i < 20000; ++i) console.log('\\x1b]0;title\\x07line ' + "
                          "i + '\\nqt.fake: forged');"
                          " report('went on');")
        << QStringLiteral("went on");
}

void PageScriptsTest::scriptDialogs()
{
    QFETCH(QString, script);
    QFETCH(QString, outcome);
    openPage(6, scriptPage(script));
    // The script runs to its end at once: no box waits for the reader.
    QTRY_COMPARE_WITH_TIMEOUT(result(), outcome, patientMs);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void PageScriptsTest::beforeUnloadVeto()
{
    // The engine asks about leaving only after the reader has clicked in the page.
    openPage(6,
             scriptPage(
                 QStringLiteral(
                     "window.addEventListener('beforeunload', function(e){"
                     "e.preventDefault(); e.returnValue = 'Останьтесь'; return 'Останьтесь';});"
                     "window.onbeforeunload = function(){ return 'Останьтесь'; };"
                     "document.getElementById('here').onclick = function(){ report('clicked'); };"),
                 QStringLiteral("<button id=\"here\" style=\"font-size:40px\">здесь</button>")));
    QTRY_VERIFY_WITH_TIMEOUT(
        evaluate(m_view, QStringLiteral("!!document.getElementById('here')")).toBool(), patientMs);
    QVERIFY(clickElement(m_view, QStringLiteral("here")));
    QTRY_COMPARE_WITH_TIMEOUT(result(), QStringLiteral("clicked"), patientMs);

    // The chapter the reader opens next shows, with no box asking first.
    openPage(7, BookSiteServer::chapterPage(7));
    QTRY_COMPARE_WITH_TIMEOUT(elementText(m_view, QStringLiteral("chapter")),
                              QStringLiteral("Глава 7"), patientMs);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void PageScriptsTest::windowOpenFlood_data()
{
    QTest::addColumn<bool>("byClick");
    QTest::newRow("from the page's script") << false;
    QTest::newRow("from one click") << true;
}

void PageScriptsTest::windowOpenFlood()
{
    QFETCH(bool, byClick);
    const QString flood = QStringLiteral("function flood(){ for (var i = 0; i < 50; ++i) "
                                         "window.open('/popup' + i + '.html', '_blank');"
                                         " report('opened'); }");
    const QString start = byClick
        ? QStringLiteral("document.getElementById('here').onclick = flood;")
        : QStringLiteral("flood();");
    for (int i = 0; i < 50; ++i)
        m_site.setPage(QStringLiteral("/popup%1.html").arg(i),
                       scriptPage(QStringLiteral("report('popup');")));
    const int windowsBefore = int(QApplication::topLevelWidgets().size());

    openPage(
        6,
        scriptPage(flood + start,
                   QStringLiteral("<button id=\"here\" style=\"font-size:40px\">здесь</button>")));
    if (byClick) {
        QTRY_VERIFY_WITH_TIMEOUT(
            evaluate(m_view, QStringLiteral("!!document.getElementById('here')")).toBool(),
            patientMs);
        QVERIFY(clickElement(m_view, QStringLiteral("here")));
        // One window's worth, and it opens in this view.
        QTRY_COMPARE_WITH_TIMEOUT(result(), QStringLiteral("popup"), patientMs);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(result(), QStringLiteral("opened"), patientMs);
    }
    // No other window's worth comes, and the page stays.
    QTest::qWait(quietPeriodMs);
    QCOMPARE(result(), byClick ? QStringLiteral("popup") : QStringLiteral("opened"));
    int popupRequests = 0;
    for (const QString &path : m_site.requests())
        popupRequests += path.startsWith(QLatin1String("/popup")) ? 1 : 0;
    QCOMPARE(popupRequests, byClick ? 1 : 0);
    QCOMPARE(int(QApplication::topLevelWidgets().size()), windowsBefore);
}

void PageScriptsTest::otherProgramLinks_data()
{
    QTest::addColumn<QString>("href");       // what the link points at
    QTest::addColumn<QString>("script");     // or what the page's script does on load
    QTest::addColumn<bool>("readerAgrees");  // the answer to the dialog, if one comes
    QTest::addColumn<QString>("handedOver"); // what reaches the other program
    QTest::addColumn<QString>("refusal"); // else the failure page says this, or the chapter stays

    const QString mail =
        QStringLiteral("mailto:author@example.test?subject=%D0%93%D0%BB%D0%B0%D0%B2%D0%B0");
    const QString custom = testScheme + QStringLiteral(":open/chapter?id=6");
    QTest::newRow("mailto: link, reader agrees") << mail << QString() << true << mail << QString();
    QTest::newRow("mailto: link, reader declines")
        << mail << QString() << false << QString() << QString();
    // Only mailto: goes to another program; a click on any other scheme is refused aloud.
    QTest::newRow("custom-scheme link")
        << custom << QString() << true << QString()
        << QStringLiteral("не передаёт другим программам адреса вида varnelik-test:");
    QTest::newRow("mailto: from a script")
        << QString() << QStringLiteral("location.href = '%1';").arg(mail) << true << QString()
        << QString();
    QTest::newRow("custom scheme from a script")
        << QString() << QStringLiteral("window.open('%1');").arg(custom) << true << QString()
        << QString();
    QTest::newRow("click that runs a script to a custom scheme")
        << QStringLiteral("javascript:void(0)")
        << QStringLiteral("document.getElementById('link').onclick = function(e){"
                          " e.preventDefault(); location.href = '%1'; };")
               .arg(custom)
        << true << QString() << QString();
    QTest::newRow("link that redirects to a custom scheme")
        << QStringLiteral("/away.html") << QString() << true << QString() << QString();
    QTest::newRow("file: link") << QStringLiteral("file:///etc/hostname") << QString() << true
                                << QString() << QString();
}

void PageScriptsTest::otherProgramLinks()
{
    QFETCH(QString, href);
    QFETCH(QString, script);
    QFETCH(bool, readerAgrees);
    QFETCH(QString, handedOver);
    QFETCH(QString, refusal);
    m_site.setResponse(
        QStringLiteral("/away.html"),
        BookSiteServer::Response::redirect((testScheme + QStringLiteral(":redirected")).toUtf8()));

    // The link comes before the script, so that the script can find it.
    const QString body = href.isEmpty() ? QString() : linkTo(href);
    openPage(6, scriptPage(script + QStringLiteral("report('loaded');"), body));
    QTRY_COMPARE_WITH_TIMEOUT(result(), QStringLiteral("loaded"), patientMs);
    if (!href.isEmpty())
        QVERIFY(clickElement(m_view, QStringLiteral("link")));

    auto prompt = [this] {
        return m_view->findChild<QDialog *>(QLatin1String(ExternalLinkPrompt::dialogName));
    };
    auto button = [&prompt](const char *name) {
        return prompt()->findChild<QPushButton *>(QLatin1String(name));
    };
    // The address as the prompt shows it, made readable (the subject decoded).
    auto shownAddress = [&prompt] {
        auto *address =
            prompt()->findChild<QPlainTextEdit *>(QLatin1String(ExternalLinkPrompt::addressName));
        return address ? address->toPlainText() : QString();
    };
    const QString readable = QUrl::fromPercentEncoding(QUrl(href).toEncoded());
    if (handedOver.isEmpty() && !readerAgrees) {
        // The reader is asked, says no, and nothing is handed over.
        QTRY_VERIFY_WITH_TIMEOUT(prompt() && prompt()->isVisible(), patientMs);
        QCOMPARE(shownAddress(), readable);
        QTest::mouseClick(button(ExternalLinkPrompt::keepButtonName), Qt::LeftButton);
    } else if (!handedOver.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(prompt() && prompt()->isVisible(), patientMs);
        QCOMPARE(shownAddress(), readable);
        QVERIFY(m_handedOver.isEmpty());
        QTest::mouseClick(button(ExternalLinkPrompt::openButtonName), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_handedOver.size(), 1, patientMs);
        QCOMPARE(m_handedOver.first(), QUrl(handedOver));
    }
    // No (further) question, and nothing (more) handed over.
    QTRY_VERIFY_WITH_TIMEOUT(!prompt(), patientMs);
    QTest::qWait(quietPeriodMs);
    QVERIFY(!prompt());
    QCOMPARE(m_handedOver.size(), handedOver.isEmpty() ? 0 : 1);
    if (!refusal.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(elementText(m_view, QStringLiteral("reason")).contains(refusal),
                                 patientMs);
        return;
    }
    // The chapter stays on screen.
    QCOMPARE(result(), QStringLiteral("loaded"));
}

void PageScriptsTest::engineDocumentsInTheView_data()
{
    QTest::addColumn<QString>(
        "script"); // run once the chapter shows; a click on the link runs `onClick`
    QTest::addColumn<QString>("onClick");
    QTest::addColumn<bool>(
        "replaced"); // the document replaced the chapter: the failure page says so

    // A document of the page's own making, from a blob of the chapter's origin.
    const QString blob = QStringLiteral("URL.createObjectURL(new Blob(['<p id=\"result\">made by "
                                        "the page</p>'], {type: 'text/html'}))");
    const auto later = [](const QString &move) {
        return QStringLiteral("setTimeout(function(){ %1 }, 400);").arg(move);
    };
    QTest::newRow("about:blank, 0.4 s after the chapter shows")
        << later(QStringLiteral("location.href = 'about:blank';")) << QString() << true;
    QTest::newRow("about:config") << later(QStringLiteral("location.href = 'about:config';"))
                                  << QString() << true;
    QTest::newRow("about:blank, replacing the chapter in the history")
        << later(QStringLiteral("location.replace('about:blank');")) << QString() << true;
    QTest::newRow("blob: page") << later(QStringLiteral("location.href = %1;").arg(blob))
                                << QString() << false;
    QTest::newRow("data: page") << later(
        QStringLiteral("location.href = 'data:text/html,<p>data</p>';"))
                                << QString() << false;
    QTest::newRow("about:blank after a click")
        << QString() << QStringLiteral("location.href = 'about:blank';") << true;
    QTest::newRow("blob: page after a click")
        << QString() << QStringLiteral("location.href = %1;").arg(blob) << false;
    QTest::newRow("blob: page in a new window after a click")
        << QString() << QStringLiteral("window.open(%1);").arg(blob) << true;
    QTest::newRow("about:blank in a new window after a click")
        << QString() << QStringLiteral("window.open('about:blank');") << true;
}

void PageScriptsTest::engineDocumentsInTheView()
{
    QFETCH(QString, script);
    QFETCH(QString, onClick);
    QFETCH(bool, replaced);

    // The page's frames may still hold such documents: this one holds a
    // frame of its own making, and the chapter reports once it shows.
    const QString frame = QStringLiteral(
        "var f = document.createElement('iframe');"
        "f.src = URL.createObjectURL(new Blob(['<p>frame</p>'], {type: 'text/html'}));"
        "f.onload = function(){ if (f.contentDocument.body.textContent === 'frame') "
        "report('loaded'); };"
        "document.body.appendChild(f);");
    const QString click = onClick.isEmpty()
        ? QString()
        : QStringLiteral(
              "document.getElementById('link').onclick = function(e){ e.preventDefault(); %1 };")
              .arg(onClick);
    openPage(6,
             scriptPage(frame + click + script,
                        onClick.isEmpty() ? QString() : linkTo(QStringLiteral("#"))));
    QTRY_COMPARE_WITH_TIMEOUT(result(), QStringLiteral("loaded"), patientMs);
    if (!onClick.isEmpty())
        QVERIFY(clickElement(m_view, QStringLiteral("link")));
    const QString address = bookRoot + BookSiteServer::chapterPath(6);
    if (replaced) {
        // The failure page, for the chapter. (A new window's document takes
        // the place of the chapter's: the engine's refusal of a blob: one
        // ends it as a failed load.)
        QVERIFY(failurePageShown(m_view, address, QString(), patientMs));
        return;
    }
    // The chapter stays on screen.
    QTest::qWait(2 * quietPeriodMs);
    QCOMPARE(m_view->url(), QUrl(address));
    QCOMPARE(result(), QStringLiteral("loaded"));
}

void PageScriptsTest::pageToolTips_data()
{
    QTest::addColumn<QString>("title"); // a script's value for the element's title
    QTest::addColumn<QString>("place"); // where the element is, in CSS
    QTest::addColumn<QString>("shown"); // what the tooltip says

    const QString topLeft = QStringLiteral("left: 20px; top: 40px");
    const QString bottomRight = QStringLiteral("right: 4px; bottom: 4px");
    const QString ellipsis(QChar(0x2026));
    const QString words = QStringLiteral("слово ").repeated(100).left(299) + ellipsis;
    QTest::newRow("short") << QStringLiteral("'Подсказка'") << topLeft
                           << QStringLiteral("Подсказка");
    QTest::newRow("markup, shown as written")
        << QStringLiteral("'<b>жирный</b> <img src=\"/x.png\">'") << topLeft
        << QStringLiteral("<b>жирный</b> <img src=\"/x.png\">");
    QTest::newRow("1 MB of words") << QStringLiteral("'слово '.repeat(200000)") << topLeft << words;
    QTest::newRow("1 MB of words, at the bottom right")
        << QStringLiteral("'слово '.repeat(200000)") << bottomRight << words;
    QTest::newRow("1 MB with no space, at the bottom right")
        << QStringLiteral("'x'.repeat(1 << 20)") << bottomRight << QString(299, u'x') + ellipsis;
}

void PageScriptsTest::pageToolTips()
{
    QFETCH(QString, title);
    QFETCH(QString, place);
    QFETCH(QString, shown);

    openPage(
        6,
        scriptPage(QStringLiteral("document.getElementById('tip').title = %1; report('loaded');")
                       .arg(title),
                   QStringLiteral(
                       "<p id=\"tip\" style=\"position: fixed; margin: 0; font-size: 40px; %1\">"
                       "наведи</p>")
                       .arg(place)));
    QTRY_COMPARE_WITH_TIMEOUT(result(), QStringLiteral("loaded"), patientMs);
    const std::optional<QPoint> centre = elementCentre(m_view, QStringLiteral("tip"));
    QVERIFY(centre);
    QWidget *surface = m_view->focusProxy();
    auto shownTip = [] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && widget->inherits("QTipLabel"))
                return qobject_cast<QLabel *>(widget);
        }
        return static_cast<QLabel *>(nullptr);
    };
    // The pointer rests on the element until the tooltip comes (the engine
    // tells of the title a moment after the pointer arrives).
    QLabel *tip = nullptr;
    for (int attempt = 0; attempt < 20 && !tip; ++attempt) {
        QTest::mouseMove(surface, *centre + QPoint(attempt % 2, 0));
        if (QTest::qWaitFor([&] { return (tip = shownTip()) != nullptr; }, 1500))
            break;
    }
    QVERIFY(tip);
    QTextDocument text;
    text.setHtml(tip->text());
    QCOMPARE(text.toPlainText(), shown);
    const QRect window(m_form->mapToGlobal(QPoint(0, 0)), m_form->size());
    QVERIFY2(window.contains(tip->geometry()),
             qPrintable(QStringLiteral("tooltip at %1,%2 %3x%4")
                            .arg(tip->x())
                            .arg(tip->y())
                            .arg(tip->width())
                            .arg(tip->height())));
    QToolTip::hideText();
}

void PageScriptsTest::permissionRequests_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<bool>("reachesReader"); // else the engine refuses a non-secure origin itself

    const QString media =
        QStringLiteral("navigator.mediaDevices ? navigator.mediaDevices.getUserMedia(%1)"
                       ".then(function(){report('granted');}, function(e){report(e.name);})"
                       " : report('no media devices');");
    QTest::newRow("location") << QStringLiteral(
        "navigator.geolocation.getCurrentPosition(function(){report('granted');},"
        " function(e){report('refused ' + e.code);});")
                              << QStringLiteral("refused 1") << false;
    QTest::newRow("notifications")
        << QStringLiteral("Notification.requestPermission().then(function(p){report(p);});")
        << QStringLiteral("denied") << true;
    QTest::newRow("camera") << media.arg(QStringLiteral("{video: true}"))
                            << QStringLiteral("no media devices") << false;
    QTest::newRow("microphone") << media.arg(QStringLiteral("{audio: true}"))
                                << QStringLiteral("no media devices") << false;
}

void PageScriptsTest::permissionRequests()
{
    QFETCH(QString, request);
    QFETCH(QString, refusal);
    QFETCH(bool, reachesReader);

    // Unanswered, a request that reaches the reader would wait for ever.
    int asked = 0;
    QObject watching; // the count goes with this test
    PermissionRequests::watch(m_view->page(), &watching, [&asked] { ++asked; });
    openPage(6, scriptPage(request));
    QTRY_COMPARE_WITH_TIMEOUT(result(), refusal, patientMs);
    QCOMPARE(asked > 0, reachesReader);
}

void PageScriptsTest::runawayPages_data()
{
    QTest::addColumn<Response>("page");
    QTest::addColumn<QString>("reason"); // the failure page for the chapter says this; if empty,
                                         // the page first shows and the next chapter waits on it
    QTest::addColumn<int>("answerTimeoutMs"); // for the page being read
    QTest::addColumn<bool>("freshProcess");   // the next chapter comes in a process other than
                                              // the one shown before it

    const auto scripted = [](const QString &script, const QString &body = QString()) {
        return Response::page(scriptPage(script, body));
    };
    // Short enough for a test, well above what the fixture's pages take.
    const int shortAnswer = 3000;

    // Typed arrays of 32 MB, filled so that they take memory, up to 640 MB.
    const QString hog =
        QStringLiteral("var kept = []; (function grow(){ if (kept.length >= 20) return;"
                       " kept.push(new Uint8Array(32 << 20).fill(1)); setTimeout(grow, 50); })();");
    QTest::newRow("script that never returns")
        << scripted(QStringLiteral("while (true) {}")) << QStringLiteral("страница не отвечает")
        << shortAnswer << false;
    QTest::newRow("script that stops answering after the page shows")
        << scripted(
               QStringLiteral("report('loaded'); setTimeout(function(){ while (true) {} }, 1000);"))
        << QString() << shortAnswer << true;
    QTest::newRow("memory past the ceiling")
        << scripted(hog) << QStringLiteral("слишком много памяти") << shortAnswer << false;
    QTest::newRow("refresh at once, for ever")
        << scripted(QString(), QStringLiteral("<meta http-equiv=\"refresh\" content=\"0\">"))
        << QStringLiteral("загружает себя заново") << shortAnswer << false;
    QTest::newRow("reload on load")
        << scripted(QStringLiteral("location.reload();")) << QStringLiteral("загружает себя заново")
        << shortAnswer << false;
    // More than 10 loads in a minute, though never more than 5 in 10 s.
    // Every 2.1 s from the start of each load, however long the load
    // itself takes on a busy machine.
    QTest::newRow("reload every 2.1 s")
        << scripted(QStringLiteral("setTimeout(function(){ location.reload(); },"
                                   " Math.max(0, 2100 - performance.now()));"))
        << QStringLiteral("загружает себя заново") << shortAnswer << false;
}

void PageScriptsTest::heldUpNextChapter_data()
{
    QTest::addColumn<Response>("page");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("answerTimeoutMs");
    QTest::addColumn<bool>("freshProcess");

    const auto scripted = [](const QString &script) { return Response::page(scriptPage(script)); };
    // Longer than the test waits for the next chapter: that must not wait on it.
    const int longAnswer = 10 * patientMs;
    // The page before the next chapter is no longer wanted, however long
    // the page being read may take to answer.
    QTest::newRow("endless script, then the next chapter") << scripted(
        QStringLiteral("report('loaded'); setTimeout(function(){ while (true) {} }, 1000);"))
                                                           << QString() << longAnswer << true;
    // The engine may hold on to this page for seconds, when it must be
    // ended, or let it go within the second by itself: either way the next
    // chapter shows without waiting for it.
    QTest::newRow("5000 frames, then the next chapter") << Response::page(scriptPage(
        QStringLiteral("report('loaded');"), QStringLiteral("<iframe></iframe>").repeated(5000)))
                                                        << QString() << longAnswer << false;
    QByteArray text;
    text.reserve(100 << 20);
    const QByteArray line = QByteArrayLiteral("Строка длинной главы простым текстом.\n");
    while (text.size() < (100 << 20))
        text += line;
    QTest::newRow("100 MB of plain text, then the next chapter")
        << Response::page(text, QByteArrayLiteral("text/plain; charset=utf-8")) << QString()
        << longAnswer << false;
}

void PageScriptsTest::runawayPages()
{
    // Well above what the fixture's pages take.
    QVERIFY(m_view->page()->setProperty("memoryCeiling", qint64(400) << 20));
    openRunawayThenNext();
}

void PageScriptsTest::heldUpNextChapter()
{
    openRunawayThenNext();
}

// Opens chapter 6 as the row's page, then chapter 7.
void PageScriptsTest::openRunawayThenNext()
{
    QFETCH(Response, page);
    QFETCH(QString, reason);
    QFETCH(int, answerTimeoutMs);
    QFETCH(bool, freshProcess);
    QVERIFY(m_view->page()->setProperty("answerTimeout", answerTimeoutMs));

    m_site.setResponse(BookSiteServer::chapterPath(6), page);
    clickTabHeader(*m_form, 0);
    openChapter(*m_form, 6);
    const QString address = bookRoot + BookSiteServer::chapterPath(6);
    if (!reason.isEmpty()) {
        QVERIFY(failurePageShown(m_view, address, reason, 3 * patientMs));
    } else if (page.headers.isEmpty()
               || !page.headers.constFirst().second.startsWith("text/plain")) {
        QTRY_COMPARE_WITH_TIMEOUT(result(), QStringLiteral("loaded"), 3 * patientMs);
        QTest::qWait(1500);
    } else {
        // Plain text: it has begun to show.
        QTRY_COMPARE_WITH_TIMEOUT(
            evaluate(m_view, QStringLiteral("document.contentType"), 1000).toString(),
            QStringLiteral("text/plain"), patientMs);
    }
    const qint64 process = m_view->page()->renderProcessPid();
    // The next chapter shows, in a fresh process where the last one was ended.
    openPage(7, BookSiteServer::chapterPage(7));
    QTRY_COMPARE_WITH_TIMEOUT(elementText(m_view, QStringLiteral("chapter")),
                              QStringLiteral("Глава 7"), patientMs);
    if (freshProcess)
        QVERIFY(m_view->page()->renderProcessPid() != process);
}

void PageScriptsTest::historySteps_data()
{
    QTest::addColumn<QList<int>>("before"); // chapters the reader opens first
    QTest::addColumn<int>("hostile");       // then this one, which is `page`
    QTest::addColumn<Response>("page");
    QTest::addColumn<QString>("steps"); // then: a digit opens that chapter, '<' Alt+Left,
                                        // '>' Alt+Right, 'c' a click on the page's button
    QTest::addColumn<int>("shows");     // the chapter on screen in the end

    // The script runs as the page arrives, before the rest of it.
    const auto stepping = [](int chapter, const QString &script) {
        return Response::page(
            QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                           "<title>Глава %1</title><script>%2</script></head><body>"
                           "<p id=\"chapter\">Глава %1</p>"
                           "<button id=\"here\" style=\"font-size:40px\""
                           " onclick=\"history.back()\">назад</button></body></html>")
                .arg(chapter)
                .arg(script)
                .toUtf8());
    };
    const QString back = QStringLiteral("history.back();");
    const QString later = QStringLiteral("setTimeout(function(){ %1 }, 1500);");
    // A picture the site never sends keeps the load going.
    const auto whileLoading = [](Response response) {
        response.body.replace("</body>", "<img src=\"/held.png\"></body>");
        return response;
    };
    const QString soon = QStringLiteral("setTimeout(function(){ %1 }, 300);");
    QTest::newRow("history.back() while chapter 1 loads")
        << QList<int>{} << 1 << stepping(1, back) << QString() << 1;
    QTest::newRow("history.back() while chapter 1 loads, a moment later")
        << QList<int>{} << 1 << whileLoading(stepping(1, soon.arg(back))) << QString() << 1;
    QTest::newRow("history.go(-1) while chapter 1 loads, a moment later")
        << QList<int>{} << 1
        << whileLoading(stepping(1, soon.arg(QStringLiteral("history.go(-1);")))) << QString() << 1;
    QTest::newRow("history.back() while chapter 2 loads")
        << QList<int>{1} << 2 << stepping(2, back) << QString() << 2;
    QTest::newRow("history.go(-2) while chapter 3 loads")
        << QList<int>{1, 2} << 3 << stepping(3, QStringLiteral("history.go(-2);")) << QString()
        << 3;
    QTest::newRow("history.back() after chapter 2 shows")
        << QList<int>{1} << 2 << stepping(2, later.arg(back)) << QString() << 2;
    QTest::newRow("history.forward() after the reader's Alt+Left")
        << QList<int>{} << 1 << stepping(1, later.arg(QStringLiteral("history.forward();")))
        << QStringLiteral("2<") << 1;
    // The reader's own steps.
    QTest::newRow("the reader clicks the page's button that goes back")
        << QList<int>{1} << 2 << stepping(2, QString()) << QStringLiteral("c") << 1;
    QTest::newRow("Alt+Left, Alt+Right")
        << QList<int>{1} << 2 << stepping(2, QString()) << QStringLiteral("<>") << 2;
    // Alt+Left while the first chapter is still arriving: the warm-up
    // document came before it.
    Response arriving = stepping(1, QString());
    arriving.body += QByteArray(3000, ' ');
    arriving.behaviour = Response::Behaviour::Trickle;
    arriving.chunkSize = 300;
    arriving.chunkIntervalMs = 300;
    QTest::newRow("Alt+Left while chapter 1 loads")
        << QList<int>{} << 1 << arriving << QStringLiteral("<") << 1;
}

void PageScriptsTest::historySteps()
{
    QFETCH(QList<int>, before);
    QFETCH(int, hostile);
    QFETCH(Response, page);
    QFETCH(QString, steps);
    QFETCH(int, shows);

    // A reader whose engine has warmed up: its document came first.
    QVERIFY(showNewReader(bookRoot, EngineStart::WarmedUp));
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    m_view = engineView(*m_form);
    const auto chapterShows = [this](int chapter) {
        QTRY_COMPARE_WITH_TIMEOUT(elementText(m_view, QStringLiteral("chapter")),
                                  QStringLiteral("Глава %1").arg(chapter), patientMs);
    };
    for (int chapter : before) {
        clickTabHeader(*m_form, 0);
        openChapter(*m_form, chapter);
        chapterShows(chapter);
    }
    m_site.setResponse(BookSiteServer::chapterPath(hostile), page);
    m_site.setResponse(QStringLiteral("/held.png"),
                       Response::fault(Response::Behaviour::NeverAnswer));
    clickTabHeader(*m_form, 0);
    openChapter(*m_form, hostile);
    chapterShows(hostile);
    for (QChar step : steps) {
        if (step.isDigit()) {
            clickTabHeader(*m_form, 0);
            openChapter(*m_form, step.digitValue());
            chapterShows(step.digitValue());
        } else if (step == u'c') {
            QVERIFY(clickElement(m_view, QStringLiteral("here")));
        } else {
            QTRY_COMPARE(QApplication::focusWidget(), m_view->focusProxy());
            QTest::keyClick(QApplication::focusWidget(),
                            step == u'<' ? Qt::Key_Left : Qt::Key_Right, Qt::AltModifier);
        }
        QTest::qWait(quietPeriodMs);
    }
    // Past the page's own steps, the chapter is still there.
    QTest::qWait(2500);
    chapterShows(shows);
    QCOMPARE(m_view->url(), QUrl(bookRoot + BookSiteServer::chapterPath(shows)));
    if (steps.isEmpty()) {
        // The site was asked for no chapter after the page's own.
        const QStringList requests = m_site.requests();
        const qsizetype from = requests.lastIndexOf(BookSiteServer::chapterPath(hostile));
        for (const QString &path : requests.mid(from + 1))
            QVERIFY2(!path.startsWith(QLatin1String("/Delphi")), qPrintable(path));
    }
}

QTEST_MAIN(PageScriptsTest)
#include "tst_pagescripts.moc"
