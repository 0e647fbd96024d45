// bench_bare_webview --root URL: the floor for pages, a bare QWebEngineView
// of the reader's page size, loading the same chapters. The first load
// starts the engine (cold); the others are loads of a warm view. Then the
// memory of its process tree after the first page and after the eleven, and
// its idle CPU.
// Prints one JSON object. Without --root it only shows the empty view (for
// bench_startup to time from outside).

#include "BenchSupport.h"
#include "WindowWatch.h"

#include <QApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QWebEngineView>
#include <QWindow>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const QString root =
        Bench::option(QCoreApplication::arguments(), QStringLiteral("--root"), QString());

    QWebEngineView view;
    view.resize(364, 452);
    view.show();
    if (root.isEmpty())
        return QApplication::exec();
    Bench::waitUntil([&] { return view.windowHandle() && view.windowHandle()->isExposed(); },
                     10000);
    Bench::waitMs(300);

    std::int64_t finishedNs = -1;
    bool ok = false;
    QObject::connect(&view, &QWebEngineView::loadFinished, [&](bool success) {
        if (finishedNs < 0) {
            finishedNs = steadyNowNs();
            ok = success;
        }
    });
    QJsonArray chapters;
    QJsonObject firstPageMemory;
    // Chapter 11 first, to start the engine; then 1..10 on the warm view.
    const int order[] = {11, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    for (int row : order) {
        WindowWatch watch;
        watch.start(view.winId());
        Bench::waitMs(50);
        finishedNs = -1;
        const std::int64_t startNs = steadyNowNs();
        const double startWallMs = double(QDateTime::currentMSecsSinceEpoch());
        view.load(QUrl(root + QStringLiteral("/Delphi%1.html").arg(row)));
        Bench::waitUntil([&] { return finishedNs >= 0; }, 20000);
        // Where the time went, as the page saw it: from the load call to the
        // navigation's start, the response's end and the load event.
        QJsonObject phases;
        view.page()->runJavaScript(
            QStringLiteral(
                "(() => { const n = performance.getEntriesByType('navigation')[0];"
                " const r = performance.getEntriesByType('resource');"
                " return [performance.timeOrigin, n.responseStart, n.responseEnd,"
                " n.domContentLoadedEventStart, n.loadEventStart,"
                " Math.min(...r.map(e => e.startTime)), Math.min(...r.map(e => e.requestStart)),"
                " Math.max(...r.map(e => e.responseStart)), Math.max(...r.map(e => "
                "e.responseEnd))]; })()"),
            [&](const QVariant &value) {
                const QVariantList t = value.toList();
                if (t.size() != 9)
                    return;
                const double origin = t.at(0).toDouble() - startWallMs;
                phases = {{QStringLiteral("navigation_start_ms"), origin},
                          {QStringLiteral("response_start_ms"), origin + t.at(1).toDouble()},
                          {QStringLiteral("response_end_ms"), origin + t.at(2).toDouble()},
                          {QStringLiteral("dom_content_loaded_ms"), origin + t.at(3).toDouble()},
                          {QStringLiteral("load_event_ms"), origin + t.at(4).toDouble()},
                          {QStringLiteral("pictures_asked_ms"), origin + t.at(5).toDouble()},
                          {QStringLiteral("pictures_request_ms"), origin + t.at(6).toDouble()},
                          {QStringLiteral("pictures_first_byte_ms"), origin + t.at(7).toDouble()},
                          {QStringLiteral("pictures_end_ms"), origin + t.at(8).toDouble()}};
            });
        Bench::waitMs(700);
        watch.stop();
        const std::int64_t shownNs = watch.settledSinceNs();
        chapters.append(QJsonObject{
            {QStringLiteral("row"), row},
            {QStringLiteral("loaded_ok"), ok},
            {QStringLiteral("load_ms"), finishedNs < 0 ? -1.0 : Bench::toMs(finishedNs - startNs)},
            {QStringLiteral("shown_ms"), shownNs < 0 ? -1.0 : Bench::toMs(shownNs - startNs)},
            {QStringLiteral("phases"), phases},
            {QStringLiteral("render_process"), double(view.page()->renderProcessPid())},
        });
        if (chapters.size() == 1)
            firstPageMemory = Bench::treeMemory();
    }

    Bench::waitMs(1000);
    QJsonObject result = Bench::treeMemory();
    result.insert(QStringLiteral("program"), QStringLiteral("bare_webview"));
    result.insert(QStringLiteral("qt_version"), QString::fromLatin1(qVersion()));
    result.insert(QStringLiteral("first_chapter_memory_mb"),
                  firstPageMemory.value(QStringLiteral("tree_memory_mb")));
    result.insert(QStringLiteral("chapters"), chapters);
    const QJsonObject cpu = Bench::idleCpu(5);
    for (auto it = cpu.begin(); it != cpu.end(); ++it)
        result.insert(it.key(), it.value());
    Bench::printJson(result);
    return 0;
}
