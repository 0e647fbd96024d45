// Getting the engine module ready off the event loop, as the program's
// warm-up does (this test does not link Qt WebEngine): the work is
// asynchronous; a reader who clicks before it is done gets the module
// at once, made from what the preparation made, without Qt WebEngine's
// plugin warning; the preparation's callback still comes, once, on the
// main thread.

#include "TestWaits.h"
#include "enginemodule/EngineModule.h"
#include "enginemodule/WebViewBackend.h"

#include <QOpenGLContext>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

class EnginePreparationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void clickDuringPreparationGetsTheModule();
};

void EnginePreparationTest::clickDuringPreparationGetsTheModule()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral("initiali[sz]ed from a plugin")));
    QVERIFY(EngineModule::setDirectory(QStringLiteral(VARNELIK_MODULE_OUTPUT_DIR)));

    QObject receiver;
    int calls = 0;
    bool onMainThread = false;
    EngineModule::prepareInBackground(&receiver, [&] {
        ++calls;
        onMainThread = QThread::currentThread() == receiver.thread();
    });
    QCOMPARE(calls, 0);

    QString reason;
    WebViewBackend *backend = EngineModule::backend(&reason);
    QVERIFY2(backend, qPrintable(reason));
    QVERIFY(EngineModule::isLoaded());
    QOpenGLContext *shared = QOpenGLContext::globalShareContext();
    QVERIFY(shared);
    QCOMPARE(shared->thread(), receiver.thread());

    QTRY_COMPARE(calls, 1);
    QVERIFY(onMainThread);
    QCOMPARE(QOpenGLContext::globalShareContext(), shared);
    QCOMPARE(EngineModule::backend(&reason), backend);

    // Once loaded, there is nothing left to prepare: the callback comes at
    // the next turn of the event loop.
    EngineModule::prepareInBackground(&receiver, [&] { ++calls; });
    QCOMPARE(calls, 1);
    QTRY_COMPARE(calls, 2);
}

QTEST_MAIN(EnginePreparationTest)
#include "tst_enginepreparation.moc"
