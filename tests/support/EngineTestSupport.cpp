#include "EngineTestSupport.h"

#include "WindowTestSupport.h"
#include "Unit2.h"

#include <QEventLoop>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <memory>

namespace ReaderTest {

namespace {

constexpr int patientMs = 15000;
// How long a pointer move has to show in the page before it is sent again.
constexpr int moveAnswerMs = 1000;

} // namespace

QWebEngineView *engineView(const TForm2 &form)
{
    return qobject_cast<QWebEngineView *>(form.WebBrowser1->viewWidget());
}

bool waitForWarmUpDocument(const TForm2 &form)
{
    if (!waitForWarmUpView(form))
        return false;
    QWebEngineView *view = engineView(form);
    return view
        && QTest::qWaitFor([view] { return !view->url().isEmpty() && !view->page()->isLoading(); },
                           patientMs);
}

QByteArray scriptPage(const QString &script, const QString &body)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>t</title>"
                          "<script>function report(v){document.getElementById('result')"
                          ".textContent=String(v);}</script></head><body>"
                          "<p id=\"result\"></p>%2<script>%1</script></body></html>")
        .arg(script, body)
        .toUtf8();
}

QVariant evaluate(QWebEngineView *view, const QString &script, int timeoutMs)
{
    if (!view)
        return {};
    QWebEnginePage *page = view->page();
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
    page->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                        [answer](const QVariant &value) {
                            answer->value = value;
                            answer->arrived = true;
                            if (answer->wait)
                                answer->wait->quit();
                        });
    // No answer may come from a document that is being replaced or whose
    // process has gone: stop waiting as soon as that happens. (A load that
    // ends, however it ends, leaves its document in place.)
    QObject::connect(page, &QWebEnginePage::loadingChanged, &wait,
                     [&wait](const QWebEngineLoadingInfo &info) {
                         if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
                             wait.quit();
                     });
    QObject::connect(page, &QWebEnginePage::urlChanged, &wait, &QEventLoop::quit);
    QObject::connect(page, &QWebEnginePage::renderProcessTerminated, &wait, &QEventLoop::quit);
    QObject::connect(page, &QObject::destroyed, &wait, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &wait, &QEventLoop::quit);
    if (!answer->arrived)
        wait.exec();
    answer->wait = nullptr;
    return answer->arrived ? answer->value : QVariant();
}

QString elementText(QWebEngineView *view, const QString &id)
{
    const QVariant text = evaluate(view,
                                   QStringLiteral("(function(){var e=document.getElementById('%1');"
                                                  "return e ? e.textContent : null;})()")
                                       .arg(id));
    return text.isNull() ? QString() : text.toString();
}

std::optional<QPoint> elementCentre(QWebEngineView *view, const QString &id)
{
    const QVariantList centre =
        evaluate(view,
                 QStringLiteral("(function(){var e=document.getElementById('%1');"
                                "if (!e) return null; var r=e.getBoundingClientRect();"
                                "return [r.left+r.width/2, r.top+r.height/2];})()")
                     .arg(id))
            .toList();
    if (centre.size() != 2)
        return std::nullopt;
    return QPoint(qRound(centre.at(0).toDouble()), qRound(centre.at(1).toDouble()));
}

bool clickElement(QWebEngineView *view, const QString &id)
{
    const std::optional<QPoint> centre = elementCentre(view, id);
    QWidget *surface = view ? view->focusProxy() : nullptr;
    if (!centre || !surface)
        return false;
    const QUrl link(evaluate(view,
                             QStringLiteral("(function(){var e=document.getElementById('%1');"
                                            "return e && e.href ? String(e.href) : '';})()")
                                 .arg(id))
                        .toString());
    QSignalSpy hovered(view->page(), &QWebEnginePage::linkHovered);
    const QString isHovered =
        QStringLiteral("document.getElementById('%1').matches(':hover')").arg(id);
    const auto seenThere = [&] {
        return evaluate(view, isHovered).toBool()
            && (link.isEmpty()
                || (!hovered.isEmpty() && QUrl(hovered.last().at(0).toString()) == link));
    };
    // The pointer comes to the element from elsewhere, as a reader's does
    // (a move to where it already is sends nothing). The engine drops input
    // that comes before a new document's first frame, so a move can be lost:
    // it comes again until the page has seen it.
    const bool seen = QTest::qWaitFor(
        [&] {
            QTest::mouseMove(surface, QPoint(2, 2));
            QTest::mouseMove(surface, *centre);
            return QTest::qWaitFor(seenThere, moveAnswerMs);
        },
        patientMs);
    if (!seen)
        return false;
    QTest::mouseClick(surface, Qt::LeftButton, {}, *centre);
    return true;
}

bool setStallTimeout(QWebEngineView *view, int milliseconds)
{
    QWebEnginePage *page = view ? view->page() : nullptr;
    // The limit is a property of the reader's page class, which lives in the
    // engine module; a missing property would only be set as a dynamic one.
    return page && page->setProperty("stallTimeout", milliseconds)
        && page->property("stallTimeout").toInt() == milliseconds;
}

} // namespace ReaderTest
