#include "BenchSupport.h"

#include "ProcessTree.h"
#include "WindowWatch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QJsonDocument>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace Bench {

void waitMs(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition()) {
        if (elapsed.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

QString option(const QStringList &arguments, const QString &name, const QString &fallback)
{
    const qsizetype at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : fallback;
}

double toMs(std::int64_t ns)
{
    return static_cast<double>(ns) / 1e6;
}

std::int64_t longestGapNs(const std::vector<std::int64_t> &marks, std::int64_t fromNs,
                          std::int64_t toNs)
{
    std::int64_t previous = fromNs;
    std::int64_t longest = 0;
    for (std::int64_t mark : marks) {
        if (mark <= fromNs || mark >= toNs)
            continue;
        longest = std::max(longest, mark - previous);
        previous = mark;
    }
    return std::max(longest, toNs - previous);
}

void printJson(const QJsonObject &object)
{
    const QByteArray text = QJsonDocument(object).toJson(QJsonDocument::Compact);
    std::fprintf(stdout, "%s\n", text.constData());
    std::fflush(stdout);
}

FrameClock::FrameClock(QWidget *window)
    : QObject(window)
{
    frames.reserve(4096);
    // Widgets ask their top-level widget for a repaint; the native window
    // gets its own requests when it is exposed or renders by itself.
    window->installEventFilter(this);
    if (window->windowHandle())
        window->windowHandle()->installEventFilter(this);
}

bool FrameClock::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == QEvent::UpdateRequest || event->type() == QEvent::Expose)
        frames.push_back(steadyNowNs());
    return false;
}

QJsonObject treeMemory()
{
    const ProcessTree::Memory memory = ProcessTree::residentMemory(getpid());
    return {
        {QStringLiteral("tree_memory_mb"), static_cast<double>(memory.bytes) / (1024.0 * 1024.0)},
        {QStringLiteral("tree_processes"), memory.processes},
        {QStringLiteral("memory_method"), memory.method},
    };
}

QJsonObject idleCpu(int seconds)
{
    const double before = ProcessTree::cpuSeconds(getpid());
    waitMs(seconds * 1000);
    const double after = ProcessTree::cpuSeconds(getpid());
    return {{QStringLiteral("idle_cpu_percent"), (after - before) / seconds * 100.0}};
}

} // namespace Bench
