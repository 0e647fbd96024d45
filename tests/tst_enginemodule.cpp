// The engine module's loader, as the program uses it (this test does not
// link Qt WebEngine): the folder it looks in can change until the module is
// loaded and not after; a missing module gives the loader's reason; loading
// hands the engine the shared OpenGL context it needs, so Qt WebEngine does
// not take the program for a plugin. Run on the offscreen platform, where no
// OpenGL context can be made: the path of a machine without OpenGL.

#include "enginemodule/EngineModule.h"
#include "enginemodule/WebViewBackend.h"

#include <QOpenGLContext>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class EngineModuleTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void folderCanChangeUntilTheModuleIsLoaded();
};

void EngineModuleTest::folderCanChangeUntilTheModuleIsLoaded()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral("initiali[sz]ed from a plugin")));

    QTemporaryDir emptyDirectory;
    QVERIFY(emptyDirectory.isValid());
    QVERIFY(EngineModule::setDirectory(emptyDirectory.path()));
    QCOMPARE(EngineModule::filePath(),
             QDir(emptyDirectory.path()).filePath(EngineModule::fileName()));
    QString reason;
    QCOMPARE(EngineModule::backend(&reason), nullptr);
    QVERIFY2(!reason.isEmpty(), "a missing module gives the loader's reason");
    QVERIFY(!EngineModule::isLoaded());

    const QString moduleDirectory = QStringLiteral(VARNELIK_MODULE_OUTPUT_DIR);
    QVERIFY(EngineModule::setDirectory(moduleDirectory));
    WebViewBackend *backend = EngineModule::backend(&reason);
    QVERIFY2(backend, qPrintable(reason));
    QVERIFY(EngineModule::isLoaded());
    QVERIFY(QOpenGLContext::globalShareContext());

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("loaded already")));
    QVERIFY(!EngineModule::setDirectory(emptyDirectory.path()));
    QCOMPARE(EngineModule::directory(), moduleDirectory);
    QCOMPARE(EngineModule::backend(&reason), backend);
}

QTEST_MAIN(EngineModuleTest)
#include "tst_enginemodule.moc"
