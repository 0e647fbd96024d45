// The reader as a process on the X server: its window comes up as "Form2",
// the window manager's close request ends it with exit code 0 (also after
// the page's render process was killed), every start shows the same window,
// Qt's own command-line options change nothing, and Qt WebEngine never
// warns that the engine started without the program's OpenGL set-up; the
// engine's own log lines reach its standard error only when asked for.

#include "BookSiteServer.h"
#include "EngineWarning.h"
#include "TestWaits.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <memory>

namespace {

const QString programPath = QStringLiteral(VARNELIK_PROGRAM);
constexpr int startTimeoutMs = 15000;

// A top-level window as the window manager lists it.
struct ManagedWindow
{
    WId id = 0;
    QString title;
};

// Runs a window-manager control command and returns its output.
QString wmctrl(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("wmctrl"), arguments);
    process.waitForFinished();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The window that the process with this id has mapped, if any. Lines of
// `wmctrl -lp` read: id, desktop, process id, host, title.
ManagedWindow windowOfProcess(qint64 pid)
{
    const QStringList lines = wmctrl({QStringLiteral("-lp")}).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() < 4 || fields[2].toLongLong() != pid)
            continue;
        ManagedWindow window;
        window.id = WId(fields[0].toULongLong(nullptr, 16));
        window.title = fields.mid(4).join(QLatin1Char(' '));
        return window;
    }
    return {};
}

QByteArray commandLine(const QString &pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString parentOf(const QString &pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // "pid (name) state ppid ...": the name may hold spaces, so read after ')'.
    const QByteArray stat = file.readAll();
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 1 ? QString::fromLatin1(fields.at(1)) : QString();
}

// The engine's render processes under the program: Chromium forks them from
// its sandboxed zygote (the one started without --no-zygote-sandbox), so
// they are the children of that zygote, which is a child of the program.
QList<pid_t> renderProcessesOf(qint64 program)
{
    const QStringList all = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    QStringList zygotes;
    for (const QString &pid : all) {
        const QByteArray line = commandLine(pid);
        if (parentOf(pid) == QString::number(program) && line.contains("--type=zygote")
            && !line.contains("--no-zygote-sandbox")) {
            zygotes.append(pid);
        }
    }
    QList<pid_t> renderers;
    for (const QString &pid : all) {
        if (zygotes.contains(parentOf(pid)))
            renderers.append(static_cast<pid_t>(pid.toInt()));
    }
    return renderers;
}

QImage grab(WId window)
{
    return QGuiApplication::primaryScreen()->grabWindow(window).toImage();
}

// The window's picture once painting has settled: two grabs in a row agree.
QImage settledPicture(WId window)
{
    QImage previous = grab(window);
    for (int attempt = 0; attempt < 50; ++attempt) {
        QTest::qWait(200);
        QImage current = grab(window);
        if (current == previous)
            return current;
        previous = current;
    }
    return previous;
}

// Clicks the first chapter's button through the X server, as a reader does.
bool clickFirstChapter(const ManagedWindow &window)
{
    QProcess click;
    click.start(QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QStringLiteral("--window"),
                 QString::number(window.id), QStringLiteral("180"), QStringLiteral("50"),
                 QStringLiteral("click"), QStringLiteral("1")});
    return click.waitForFinished() && click.exitStatus() == QProcess::NormalExit
        && click.exitCode() == 0;
}

} // namespace

class ProgramTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void everyStartShowsTheSameWindow_data();
    void everyStartShowsTheSameWindow();
    void closingDuringTheSlideExitsZero();
    void closingAfterTheRenderProcessWasKilledExitsZero();
    void pagesAndTheEngineSayNothingOnTheReadersOutput();
    void engineLinesOnlyWhenAsked_data();
    void engineLinesOnlyWhenAsked();

private:
    // Starts the program with these arguments and waits for its window "Form2".
    // engineFlags, if given, become QTWEBENGINE_CHROMIUM_FLAGS; loggingRules,
    // if given, QT_LOGGING_RULES.
    void start(const QStringList &arguments, ManagedWindow *window,
               const QByteArray &engineFlags = {}, const QString &loggingRules = {});
    // Starts the program with its own book site's host mapped onto site,
    // and these switches for the engine besides.
    void startOnSite(const BookSiteServer &site, ManagedWindow *window,
                     const QByteArray &moreEngineFlags = {}, const QString &loggingRules = {});
    // Asks the window manager to close the window; the program must end with 0.
    void closeAndExpectExitZero(const ManagedWindow &window);

    std::unique_ptr<QProcess> m_program;
    // What the running program has written to its standard error so far.
    QByteArray m_errors;
    QImage m_firstStart;
};

void ProgramTest::initTestCase()
{
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("wmctrl")).isEmpty(),
             "wmctrl is needed to talk to the window manager");
    QVERIFY2(!wmctrl({QStringLiteral("-m")}).isEmpty(), "no window manager on the display");

    ManagedWindow window;
    start({}, &window);
    if (QTest::currentTestFailed())
        return;
    m_firstStart = settledPicture(window.id);
    QCOMPARE(m_firstStart.size(), QSize(364, 480));
    closeAndExpectExitZero(window);
}

void ProgramTest::cleanup()
{
    if (m_program && m_program->state() != QProcess::NotRunning) {
        m_program->kill();
        m_program->waitForFinished();
    }
    m_program.reset();
}

void ProgramTest::start(const QStringList &arguments, ManagedWindow *window,
                        const QByteArray &engineFlags, const QString &loggingRules)
{
    m_program = std::make_unique<QProcess>();
    // Run it as a user would: whatever the test runner set for Qt stays out.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("QT_LOGGING_RULES"));
    if (!loggingRules.isEmpty())
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), loggingRules);
    if (!engineFlags.isEmpty())
        environment.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
                           QString::fromUtf8(engineFlags));
    m_program->setProcessEnvironment(environment);
    // Its standard error is read, and passed on to the test's own.
    m_errors.clear();
    connect(m_program.get(), &QProcess::readyReadStandardError, this, [this] {
        const QByteArray chunk = m_program->readAllStandardError();
        m_errors += chunk;
        std::fwrite(chunk.constData(), 1, size_t(chunk.size()), stderr);
    });
    m_program->start(programPath, arguments);
    QVERIFY2(m_program->waitForStarted(), qPrintable(programPath));
    const qint64 pid = m_program->processId();
    // Given up at once if the program ends before its window comes.
    QTRY_VERIFY_WITH_TIMEOUT((*window = windowOfProcess(pid)).id != 0
                                 || m_program->state() == QProcess::NotRunning,
                             startTimeoutMs);
    QVERIFY2(window->id != 0,
             qPrintable(QStringLiteral("the program ended with %1 before its window came")
                            .arg(m_program->exitCode())));
    QCOMPARE(window->title, QStringLiteral("Form2"));
}

void ProgramTest::startOnSite(const BookSiteServer &site, ManagedWindow *window,
                              const QByteArray &moreEngineFlags, const QString &loggingRules)
{
    const QString siteHost = QUrl(QStringLiteral(VARNELIK_BOOK_SITE_ROOT_TEXT)).host();
    start({}, window,
          BookSiteServer::hostResolverRules(siteHost, site.port()) + ' ' + moreEngineFlags,
          loggingRules);
}

void ProgramTest::closeAndExpectExitZero(const ManagedWindow &window)
{
    wmctrl({QStringLiteral("-i"), QStringLiteral("-c"),
            QString::number(window.id, 16).prepend(u"0x")});
    QVERIFY(m_program->waitForFinished(startTimeoutMs));
    QCOMPARE(m_program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_program->exitCode(), 0);
    m_errors += m_program->readAllStandardError();
    QVERIFY2(!m_errors.contains(ReaderTest::enginePluginWarning), m_errors.constData());
}

void ProgramTest::everyStartShowsTheSameWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    const QStringList style{QStringLiteral("-style"), QStringLiteral("windows")};
    const QStringList platform{QStringLiteral("-platform"), QStringLiteral("offscreen")};
    const QStringList reverse{QStringLiteral("-reverse")};
    const QStringList engine{QStringLiteral("--webEngineArgs"),
                             QStringLiteral("--remote-debugging-port=9999")};
    QTest::newRow("second start") << QStringList{};
    QTest::newRow("-style windows") << style;
    QTest::newRow("-platform offscreen") << platform;
    QTest::newRow("-reverse") << reverse;
    QTest::newRow("--webEngineArgs") << engine;
    QTest::newRow("all of them") << style + platform + reverse + engine;
}

void ProgramTest::everyStartShowsTheSameWindow()
{
    QFETCH(QStringList, arguments);
    // Its window on this X server proves -platform was not taken; the same
    // picture as the first start proves no style or direction was either.
    ManagedWindow window;
    start(arguments, &window);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(settledPicture(window.id), m_firstStart);
    closeAndExpectExitZero(window);
}

void ProgramTest::closingDuringTheSlideExitsZero()
{
    ManagedWindow window;
    start({}, &window);
    if (QTest::currentTestFailed())
        return;
    settledPicture(window.id);
    // Click the first chapter and ask for the close at once: the program
    // takes the close request while the handler waits for its slide.
    QVERIFY(clickFirstChapter(window));
    closeAndExpectExitZero(window);
}

void ProgramTest::closingAfterTheRenderProcessWasKilledExitsZero()
{
    // The program's own book site, mapped onto a loopback server.
    BookSiteServer site;
    QVERIFY(site.start());
    site.setChapterPages();
    ManagedWindow window;
    startOnSite(site, &window);
    if (QTest::currentTestFailed())
        return;
    settledPicture(window.id);
    QVERIFY(clickFirstChapter(window));
    QTRY_VERIFY_WITH_TIMEOUT(site.requests().contains(BookSiteServer::chapterPath(1)),
                             startTimeoutMs);

    QList<pid_t> renderers;
    QTRY_VERIFY_WITH_TIMEOUT(!(renderers = renderProcessesOf(m_program->processId())).isEmpty(),
                             startTimeoutMs);
    for (pid_t renderer : renderers)
        QCOMPARE(::kill(renderer, SIGKILL), 0);
    // The program shows its failure page in a new render process.
    QTRY_VERIFY_WITH_TIMEOUT(!renderProcessesOf(m_program->processId()).isEmpty()
                                 && renderProcessesOf(m_program->processId()) != renderers,
                             startTimeoutMs);
    // And goes on running.
    QTest::qWait(ReaderTest::quietPeriodMs);
    QCOMPARE(m_program->state(), QProcess::Running);
    closeAndExpectExitZero(window);
}

void ProgramTest::pagesAndTheEngineSayNothingOnTheReadersOutput()
{
    // A chapter that writes escape sequences, forged log lines and a flood
    // to its console, then asks for one more file to show it got that far.
    BookSiteServer site;
    QVERIFY(site.start());
    site.setChapterPages();
    site.setPage(
        BookSiteServer::chapterPath(1),
        "<!DOCTYPE html><html><head><title>t</title></head><body><p>Глава 1</p><script>"
        "for (var i = 0; i < 2000; ++i) {"
        " console.log('\\x1b]0;page-says-hello\\x07 ' + i + '\\nqt.core.forged: page-says-hello');"
        " console.error('page-says-hello'); }"
        "new Image().src = '/done.png';</script></body></html>");
    ManagedWindow window;
    startOnSite(site, &window);
    if (QTest::currentTestFailed())
        return;
    settledPicture(window.id);
    QVERIFY(clickFirstChapter(window));
    QTRY_VERIFY_WITH_TIMEOUT(site.requests().contains(QStringLiteral("/done.png")), startTimeoutMs);
    QTest::qWait(ReaderTest::quietPeriodMs);
    closeAndExpectExitZero(window);

    QVERIFY2(!m_errors.contains("page-says-hello"), m_errors.constData());
    QVERIFY2(!m_errors.contains('\x1b'), m_errors.constData());
    // Nor the engine's report of how it started, nor what Qt says when the
    // engine asks OpenGL and Vulkan, which the reader leaves out, who made
    // the graphics driver (Qt 6.7 and later).
    for (const char *line :
         {"qt.webenginecontext", "QRhiGles2", "Vulkan", "GPU vendor", "QXcbIntegration"})
        QVERIFY2(!m_errors.contains(line), m_errors.constData());
}

void ProgramTest::engineLinesOnlyWhenAsked_data()
{
    QTest::addColumn<QByteArray>("engineFlags");
    QTest::addColumn<QString>("loggingRules");
    QTest::addColumn<bool>("linesShown");

    QTest::newRow("a normal run") << QByteArray() << QString() << false;
    QTest::newRow("asked for through Qt's logging rules")
        << QByteArray() << QStringLiteral("qt.webenginecontext.info=true") << true;
    QTest::newRow("asked for with the engine's own switch")
        << QByteArrayLiteral("--log-level=0") << QString() << true;
}

void ProgramTest::engineLinesOnlyWhenAsked()
{
    QFETCH(QByteArray, engineFlags);
    QFETCH(QString, loggingRules);
    QFETCH(bool, linesShown);

    // The engine writes errors of its own when the port for its developer
    // tools is taken: here by a loopback server of the test's, so that the
    // engine's own never starts.
    QTcpServer taken;
    QVERIFY(taken.listen(QHostAddress::LocalHost));
    BookSiteServer site;
    QVERIFY(site.start());
    site.setChapterPages();
    ManagedWindow window;
    startOnSite(site, &window,
                "--remote-debugging-port=" + QByteArray::number(taken.serverPort()) + ' '
                    + engineFlags,
                loggingRules);
    if (QTest::currentTestFailed())
        return;
    settledPicture(window.id);
    QVERIFY(clickFirstChapter(window));
    QTRY_VERIFY_WITH_TIMEOUT(site.requests().contains(BookSiteServer::chapterPath(1)),
                             startTimeoutMs);
    // Chromium's lines read "[process:thread:time:ERROR:file(line)] ...".
    if (linesShown)
        QTRY_VERIFY_WITH_TIMEOUT(m_errors.contains(":ERROR:"), startTimeoutMs);
    QTest::qWait(ReaderTest::quietPeriodMs);
    closeAndExpectExitZero(window);
    QCOMPARE(m_errors.contains(":ERROR:"), linesShown);
}

QTEST_MAIN(ProgramTest)
#include "tst_program.moc"
