#include "ReaderTestSupport.h"

#include "BookSiteServer.h"
#include "Unit2.h"

#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

namespace ReaderTest {

void prepareEngine(quint16 serverPort)
{
    TWebBrowser::setModuleDirectory(QStringLiteral(VARNELIK_MODULE_OUTPUT_DIR));
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", BookSiteServer::hostResolverRules(bookHost, serverPort));
}

bool withoutEngineModule()
{
    // Kept until the test program ends: the module is looked for lazily.
    static QTemporaryDir emptyDirectory;
    if (!emptyDirectory.isValid())
        return false;
    TWebBrowser::setModuleDirectory(emptyDirectory.path());
    return true;
}

bool waitForWarmUp(const TForm2 &form)
{
    return QTest::qWaitFor([&form] { return form.WebBrowser1->isWarm(); }, 15000);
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
