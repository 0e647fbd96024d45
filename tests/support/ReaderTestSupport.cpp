#include "ReaderTestSupport.h"

#include "BookSiteServer.h"
#include "Unit2.h"
#include "controls/EngineModule.h"

#include <QEventLoop>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <memory>

namespace ReaderTest {

void prepareEngine(quint16 serverPort)
{
    EngineModule::setDirectory(QStringLiteral(VARNELIK_MODULE_OUTPUT_DIR));
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", BookSiteServer::hostResolverRules(bookHost, serverPort));
}

QWebEngineView *engineView(const TForm2 &form)
{
    return qobject_cast<QWebEngineView *>(form.WebBrowser1->viewWidget());
}

QList<TButton *> chapterButtons(const TForm2 &form)
{
    return {form.Button1, form.Button2, form.Button3, form.Button4, form.Button5, form.Button6,
            form.Button7, form.Button8, form.Button9, form.Button10, form.Button11};
}

void openChapter(const TForm2 &form, int row)
{
    QTest::mouseClick(chapterButtons(form).at(row - 1), Qt::LeftButton);
}

void clickTabHeader(const TForm2 &form, int index)
{
    QTabBar *headers = form.TabControl1->tabBar();
    QTest::mouseClick(headers, Qt::LeftButton, {}, headers->tabRect(index).center());
}

QVariant evaluate(QWebEngineView *view, const QString &script, int timeoutMs)
{
    if (!view)
        return {};
    // The answer may come after the wait has given up: it then lands in
    // state that outlives this call.
    struct Answer
    {
        QVariant value;
        bool arrived = false;
        QEventLoop *wait = nullptr;
    };
    auto answer = std::make_shared<Answer>();
    QEventLoop wait;
    answer->wait = &wait;
    view->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                                [answer](const QVariant &value) {
                                    answer->value = value;
                                    answer->arrived = true;
                                    if (answer->wait)
                                        answer->wait->quit();
                                });
    QTimer::singleShot(timeoutMs, &wait, &QEventLoop::quit);
    if (!answer->arrived)
        wait.exec();
    answer->wait = nullptr;
    return answer->arrived ? answer->value : QVariant();
}

QString elementText(QWebEngineView *view, const QString &id)
{
    const QVariant text = evaluate(
        view, QStringLiteral("(function(){var e=document.getElementById('%1');"
                             "return e ? e.textContent : null;})()")
                  .arg(id));
    return text.isNull() ? QString() : text.toString();
}

} // namespace ReaderTest
