// bench_reader --root URL [--module-dir DIR]: the reader's own window (TForm2
// from the project's library, with its engine module loaded at run time as
// in the program) driven in this process against a loopback book site.
// Measures, per chapter opened: click to load event, click to the page shown
// in place (read from the window's pixels over X), the longest gap between
// frames during the slide (as the window produced them and as the screen
// showed them), and whether the native window changed. Then the memory of
// the whole process tree after the first chapter and after all eleven, and
// its idle CPU; with --long-read N, the memory again after N more chapter
// openings.
// Prints one JSON object.

#include "BenchSupport.h"
#include "WindowWatch.h"

#include "Unit2.h"
#include "enginemodule/EngineModule.h"
#include "enginemodule/SoftwareDrawing.h"

#include <QApplication>
#include <QJsonArray>
#include <QTimer>
#include <QWindow>

namespace {

// Receives the engine view's loadFinished without linking the engine.
class LoadWatch : public QObject
{
    Q_OBJECT
public:
    std::int64_t finishedNs = -1;
    bool ok = false;
    std::int64_t sinceNs = 0;

    void attach(QObject *view)
    {
        if (!view || view == m_view)
            return;
        m_view = view;
        connect(view, SIGNAL(loadFinished(bool)), this, SLOT(onLoadFinished(bool)));
    }

public Q_SLOTS:
    void onLoadFinished(bool success)
    {
        const std::int64_t now = steadyNowNs();
        if (now < sinceNs || finishedNs >= 0)
            return;
        finishedNs = now;
        ok = success;
    }

private:
    QObject *m_view = nullptr;
};

} // namespace

int main(int argc, char **argv)
{
    // As the program does.
    SoftwareDrawing softwareDrawing;
    QApplication application(argc, argv);
    softwareDrawing.applicationMade();
    const QStringList arguments = QCoreApplication::arguments();
    const QString root = Bench::option(arguments, QStringLiteral("--root"), QString());
    const int clickDelayMs =
        Bench::option(arguments, QStringLiteral("--click-delay-ms"), QStringLiteral("1000"))
            .toInt();
    EngineModule::setDirectory(
        Bench::option(arguments, QStringLiteral("--module-dir"), EngineModule::directory()));

    const std::int64_t showNs = steadyNowNs();
    TForm2 form(root);
    form.show();
    Bench::waitUntil([&] { return form.windowHandle() && form.windowHandle()->isExposed(); },
                     10000);
    const WId windowBefore = form.winId();
    auto *frames = new Bench::FrameClock(&form);

    // The reader looks at the contents for a moment before clicking; how long
    // the event loop could not answer meanwhile shows what a click would wait.
    std::int64_t lastTick = steadyNowNs();
    std::int64_t longestBusy = 0;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const std::int64_t now = steadyNowNs();
        longestBusy = std::max(longestBusy, now - lastTick);
        lastTick = now;
    });
    probe.start(2);
    Bench::waitMs(clickDelayMs);
    probe.stop();

    const QRect pageArea(
        form.TabControl1->mapTo(&form, QPoint(0, TTabControl::HeaderHeight)),
        QSize(form.TabControl1->width(), form.TabControl1->height() - TTabControl::HeaderHeight));
    LoadWatch load;
    QJsonArray chapters;
    QJsonObject firstChapterMemory;
    const QList<TButton *> buttons = form.chapterButtons();
    for (int row = 1; row <= 11; ++row) {
        if (form.TabControl1->currentIndex() != 0) {
            form.TabControl1->setCurrentIndex(0);
            Bench::waitMs(300);
        }
        WindowWatch watch;
        watch.start(form.winId(), pageArea);
        Bench::waitMs(50);
        frames->frames.clear();
        load.finishedNs = -1;
        load.attach(form.WebBrowser1->viewWidget());
        // The view may only come to be during the click: hook it as soon as
        // the click's slide runs the event loop.
        QTimer::singleShot(0, &load, [&] { load.attach(form.WebBrowser1->viewWidget()); });
        const std::int64_t clickNs = steadyNowNs();
        load.sinceNs = clickNs;
        buttons.at(row - 1)->click();
        const std::int64_t slideEndNs = steadyNowNs();
        if (!Bench::waitUntil([&] { return load.finishedNs >= 0; }, 20000)) {
            // Without the engine (a module not found) nothing would ever load.
            qCritical("bench_reader: chapter %d did not load within 20 s", row);
            return 1;
        }
        Bench::waitMs(700);
        watch.stop();
        const std::int64_t shownNs = watch.settledSinceNs();
        chapters.append(QJsonObject{
            {QStringLiteral("row"), row},
            {QStringLiteral("loaded_ok"), load.ok},
            {QStringLiteral("load_ms"),
             load.finishedNs < 0 ? -1.0 : Bench::toMs(load.finishedNs - clickNs)},
            {QStringLiteral("slide_end_ms"), Bench::toMs(slideEndNs - clickNs)},
            {QStringLiteral("shown_ms"), shownNs < 0 ? -1.0 : Bench::toMs(shownNs - clickNs)},
            {QStringLiteral("frame_gap_ms"),
             Bench::toMs(Bench::longestGapNs(frames->frames, clickNs, slideEndNs))},
            {QStringLiteral("screen_gap_ms"),
             Bench::toMs(watch.longestStillNs(clickNs, slideEndNs))},
            {QStringLiteral("window_recreated"), form.winId() != windowBefore},
        });
        // The tree with one chapter shown, against which the eleventh is set.
        if (row == 1)
            firstChapterMemory = Bench::treeMemory();
    }

    Bench::waitMs(1000);
    QJsonObject result = Bench::treeMemory();
    result.insert(QStringLiteral("program"), QStringLiteral("reader"));
    result.insert(QStringLiteral("qt_version"), QString::fromLatin1(qVersion()));
    result.insert(QStringLiteral("first_chapter_memory_mb"),
                  firstChapterMemory.value(QStringLiteral("tree_memory_mb")));
    result.insert(QStringLiteral("busy_before_click_ms"), Bench::toMs(longestBusy));
    result.insert(QStringLiteral("chapters"), chapters);
    result.insert(QStringLiteral("window_recreated"), form.winId() != windowBefore);
    const QJsonObject cpu = Bench::idleCpu(5);
    for (auto it = cpu.begin(); it != cpu.end(); ++it)
        result.insert(it.key(), it.value());

    // A long read: the chapters opened again and again, as their buttons do
    // (the list has none left by now), each time until its load event.
    const int longRead =
        Bench::option(arguments, QStringLiteral("--long-read"), QStringLiteral("0")).toInt();
    if (longRead > 0) {
        for (int opening = 0; opening < longRead; ++opening) {
            load.finishedNs = -1;
            load.sinceNs = steadyNowNs();
            form.WebBrowser1->setURL(root + QStringLiteral("/Delphi%1.html").arg(opening % 11 + 1));
            Bench::waitUntil([&] { return load.finishedNs >= 0; }, 20000);
            Bench::waitMs(100);
        }
        Bench::waitMs(1000);
        result.insert(QStringLiteral("long_read_openings"), 11 + longRead);
        const QJsonObject memory = Bench::treeMemory();
        result.insert(QStringLiteral("long_read_memory_mb"),
                      memory.value(QStringLiteral("tree_memory_mb")));
        result.insert(QStringLiteral("long_read_processes"),
                      memory.value(QStringLiteral("tree_processes")));
    }
    Q_UNUSED(showNs);
    Bench::printJson(result);
    return 0;
}

#include "reader_main.moc"
