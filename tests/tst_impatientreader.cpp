// The reader in a real window when things go wrong around the page: the
// engine's render process dies, and the reader clicks, resizes and closes
// faster than the window can keep up.

#include "BookSiteServer.h"
#include "ReaderTestSupport.h"
#include "Unit2.h"

#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <csignal>
#include <memory>

using namespace ReaderTest;

namespace {

QList<TButton *> chapterButtons(const TForm2 &form)
{
    return {form.Button1, form.Button2, form.Button3, form.Button4, form.Button5, form.Button6,
            form.Button7, form.Button8, form.Button9, form.Button10, form.Button11};
}

constexpr int patientMs = 20000;

} // namespace

class ImpatientReaderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void renderProcessKilled();

private:
    void open(int row) { QTest::mouseClick(chapterButtons(*m_form).at(row - 1), Qt::LeftButton); }
    QString shown(const QString &id) { return elementText(engineView(*m_form), id); }

    BookSiteServer m_site;
    std::unique_ptr<TForm2> m_form;
};

void ImpatientReaderTest::initTestCase()
{
    QVERIFY(m_site.start());
    prepareEngine(m_site.port());
}

void ImpatientReaderTest::init()
{
    m_site.setChapterPages();
    m_form = std::make_unique<TForm2>(bookRoot);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void ImpatientReaderTest::cleanup()
{
    m_form.reset();
}

void ImpatientReaderTest::renderProcessKilled()
{
    open(4);
    QTRY_COMPARE_WITH_TIMEOUT(shown(QStringLiteral("chapter")), QStringLiteral("Глава 4"), patientMs);
    QWebEngineView *view = engineView(*m_form);
    const qint64 pid = view->page()->renderProcessPid();
    QVERIFY(pid > 0);
    QCOMPARE(::kill(static_cast<pid_t>(pid), SIGKILL), 0);

    // The view says so, in its own page, with a way to load the chapter again.
    if (false) {
        QSignalSpy died(view->page(), &QWebEnginePage::renderProcessTerminated);
        QVERIFY(died.wait(patientMs));
        QTest::qWait(qEnvironmentVariableIntValue("KILL_IMMEDIATE"));
        m_form.reset();
        QTest::qWait(500);
        return;
    }
    qDebug("T1");
    QTRY_VERIFY_WITH_TIMEOUT(!shown(QStringLiteral("reason")).isEmpty(), patientMs);
    qDebug("T2");
    view = engineView(*m_form);
    QCOMPARE(shown(QStringLiteral("address")), bookRoot + BookSiteServer::chapterPath(4));
    QVERIFY(view->page()->renderProcessPid() != pid);
    evaluate(view, QStringLiteral("document.getElementById('retry').click()"));
    QTRY_COMPARE_WITH_TIMEOUT(shown(QStringLiteral("chapter")), QStringLiteral("Глава 4"), patientMs);

    // Another chapter still opens, and the window closes and goes away cleanly.
    QTest::mouseClick(m_form->TabControl1->tabBar(), Qt::LeftButton, {},
                      m_form->TabControl1->tabBar()->tabRect(0).center());
    open(7);
    QTRY_COMPARE_WITH_TIMEOUT(shown(QStringLiteral("chapter")), QStringLiteral("Глава 7"), patientMs);
    QVERIFY(m_form->close());
    m_form.reset();
    QTest::qWait(500);
}

QTEST_MAIN(ImpatientReaderTest)
#include "tst_impatientreader.moc"
