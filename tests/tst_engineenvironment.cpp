// The variables Qt WebEngine reads as the engine starts are the reader's
// for the start alone: once the engine has started, both are as they were
// before, and a program the reader hands a mail link to sees neither. The
// engine starts here as the program starts it, through the module.

#include "WindowTestSupport.h"
#include "TestWaits.h"
#include "Unit2.h"
#include "enginemodule/EngineModule.h"

#include <QDesktopServices>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

using namespace ReaderTest;

namespace {

constexpr char flagsVariable[] = "QTWEBENGINE_CHROMIUM_FLAGS";
constexpr char accessibilityVariable[] = "QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY";

QUrl shownUrl(const TForm2 &form)
{
    QWidget *view = form.WebBrowser1->viewWidget();
    return view ? view->property("url").toUrl() : QUrl();
}

} // namespace

class EngineEnvironmentTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void engineStartLeavesTheEnvironmentAsItWas();
    void mailProgramSeesNeitherVariable();

private:
    std::unique_ptr<TForm2> m_form;
};

void EngineEnvironmentTest::initTestCase()
{
    // A reader's environment has neither; the warm-up asks no server, so
    // the engine needs no switches of the test's.
    QVERIFY(EngineModule::setDirectory(QStringLiteral(VARNELIK_MODULE_OUTPUT_DIR)));
    qunsetenv(flagsVariable);
    qunsetenv(accessibilityVariable);
    m_form = std::make_unique<TForm2>(bookRoot);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QVERIFY(waitForWarmUpView(*m_form));
    QTRY_COMPARE_WITH_TIMEOUT(shownUrl(*m_form), QUrl(bookRoot + QLatin1Char('/')), 15000);
}

void EngineEnvironmentTest::cleanupTestCase()
{
    m_form.reset();
}

void EngineEnvironmentTest::engineStartLeavesTheEnvironmentAsItWas()
{
    QVERIFY(EngineModule::isLoaded());
    QVERIFY(!qEnvironmentVariableIsSet(flagsVariable));
    QVERIFY(!qEnvironmentVariableIsSet(accessibilityVariable));
}

void EngineEnvironmentTest::mailProgramSeesNeitherVariable()
{
#ifndef Q_OS_LINUX
    QSKIP("The mail program is started through xdg-open on Linux only.");
#else
    // The desktop's opener, as Qt finds it on the search path, writes down
    // the environment it was started with.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString opener = folder.filePath(QStringLiteral("xdg-open"));
    const QString written = folder.filePath(QStringLiteral("environment"));
    {
        QFile script(opener);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nenv > \"$0.part\" && mv \"$0.part\" \""
                     + QFile::encodeName(written) + "\"\n");
    }
    QVERIFY(QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("PATH", QFile::encodeName(folder.path()) + ':' + qgetenv("PATH"));

    // What the link prompt calls once the reader says yes.
    QVERIFY(QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:a@b.ru?subject=x"))));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(written), 15000);
    QFile environment(written);
    QVERIFY(environment.open(QIODevice::ReadOnly));
    const QByteArray lines = '\n' + environment.readAll();
    QVERIFY2(lines.contains("\nPATH="), lines.constData());
    QVERIFY2(!lines.contains(QByteArray("\n") + flagsVariable + '='), lines.constData());
    QVERIFY2(!lines.contains(QByteArray("\n") + accessibilityVariable + '='), lines.constData());
#endif
}

QTEST_MAIN(EngineEnvironmentTest)
#include "tst_engineenvironment.moc"
