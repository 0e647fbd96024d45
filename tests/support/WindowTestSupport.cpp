#include "WindowTestSupport.h"

#include "BookSiteServer.h"
#include "Unit2.h"
#include "enginemodule/EngineModule.h"

#include <QLabel>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

namespace ReaderTest {

void prepareEngine(quint16 serverPort)
{
    EngineModule::setDirectory(QStringLiteral(VARNELIK_MODULE_OUTPUT_DIR));
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", BookSiteServer::hostResolverRules(bookHost, serverPort));
}

bool withoutEngineModule()
{
    // Kept until the test program ends: the module is looked for lazily.
    static QTemporaryDir emptyDirectory;
    return emptyDirectory.isValid() && EngineModule::setDirectory(emptyDirectory.path());
}

bool waitForWarmUpView(const TForm2 &form)
{
    // A web view that could not load its module says so in a label instead,
    // and will not warm up.
    const TWebBrowser *web = form.WebBrowser1;
    (void)QTest::qWaitFor([web] { return web->isWarm() || web->findChild<QLabel *>(); }, 15000);
    return web->isWarm();
}

void openChapter(const TForm2 &form, int row)
{
    QTest::mouseClick(form.chapterButtons().at(row - 1), Qt::LeftButton);
}

void clickTabHeader(const TForm2 &form, int index)
{
    QTabBar *headers = form.TabControl1->tabBar();
    QTest::mouseClick(headers, Qt::LeftButton, {}, headers->tabRect(index).center());
}

} // namespace ReaderTest
