// bench_peer --marks FILE [--size WxH] -- PROGRAM [ARGS...]: a web browser
// measured beside the reader. Starts PROGRAM (which must open the bench
// site's /peer.html), measures from the start of the process until its
// window is mapped, then opens the eleven chapters as a reader would: a
// click on the page's button (sent through XTEST), the chapter's load
// event, the key "b" back to the list. The pages report to the site, which
// appends their reports to FILE (see site.py). The memory of the program's
// process tree after the first chapter and after the eleven, then its idle
// CPU.
// Prints one JSON object.

#include "ProcessTree.h"
#include "WindowWatch.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>

// Xlib's macros (Bool, Status) clash with Qt's headers: after them.
#include "ClientWindow.h"

#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>

namespace {

double wallClockMs()
{
    using namespace std::chrono;
    return double(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count())
        / 1000.0;
}

void sleepMs(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// The reports the pages sent so far, read from the site's file as it grows.
class Marks
{
public:
    // Only reports that come after this point count.
    explicit Marks(const QString &path)
        : m_file(path)
    {
        if (m_file.open(QIODevice::ReadOnly))
            m_file.seek(m_file.size());
    }

    // Waits for the first new report that `wanted` accepts.
    QJsonObject waitFor(const std::function<bool(const QJsonObject &)> &wanted, int timeoutMs)
    {
        for (int waited = 0; waited <= timeoutMs; waited += 2) {
            readNew();
            while (!m_unread.isEmpty()) {
                const QJsonObject mark = m_unread.takeFirst();
                if (wanted(mark))
                    return mark;
            }
            sleepMs(2);
        }
        return {};
    }

private:
    void readNew()
    {
        if (!m_file.isOpen() && !m_file.open(QIODevice::ReadOnly))
            return;
        m_pending += m_file.readAll();
        qsizetype end;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            const QJsonDocument line = QJsonDocument::fromJson(m_pending.left(end));
            m_pending.remove(0, end + 1);
            if (line.isObject())
                m_unread.append(line.object());
        }
    }

    QFile m_file;
    QByteArray m_pending;
    QList<QJsonObject> m_unread;
};

} // namespace

int main(int argc, char **argv)
{
    QString marksPath;
    int width = 0;
    int height = 0;
    int programAt = 0;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--marks") && i + 1 < argc) {
            marksPath = QString::fromLocal8Bit(argv[++i]);
        } else if (!std::strcmp(argv[i], "--size") && i + 1 < argc) {
            std::sscanf(argv[++i], "%dx%d", &width, &height);
        } else if (!std::strcmp(argv[i], "--")) {
            programAt = i + 1;
            break;
        }
    }
    if (marksPath.isEmpty() || programAt == 0 || programAt >= argc) {
        std::fprintf(stderr, "usage: bench_peer --marks FILE [--size WxH] -- PROGRAM [ARGS...]\n");
        return 2;
    }
    Display *display = ClientWindow::openDisplay();
    if (!display) {
        std::fprintf(stderr, "bench_peer: no X display\n");
        return 1;
    }
    Marks marks(marksPath);
    constexpr int pageTimeoutMs = 20000;

    const std::int64_t startNs = steadyNowNs();
    const pid_t child = ClientWindow::startProgram(argv + programAt);
    Window window = 0;
    std::int64_t mappedNs = -1;
    while (mappedNs < 0 && steadyNowNs() - startNs < 20'000'000'000) {
        if (!window)
            window = ClientWindow::findByPid(display, child);
        if (window && ClientWindow::isViewable(display, window))
            mappedNs = steadyNowNs();
        else
            std::this_thread::sleep_for(std::chrono::microseconds(300));
    }

    QJsonObject result{
        {QStringLiteral("program"), QString::fromLocal8Bit(argv[programAt])},
        {QStringLiteral("mapped_ms"), mappedNs < 0 ? -1.0 : double(mappedNs - startNs) / 1e6}};
    const auto isIndex = [](int next) {
        return [next](const QJsonObject &mark) {
            return mark.value(QStringLiteral("kind")).toString() == QStringLiteral("index")
                && mark.value(QStringLiteral("next")).toInt() == next;
        };
    };
    bool complete = mappedNs >= 0 && !marks.waitFor(isIndex(1), pageTimeoutMs).isEmpty();
    if (complete && width > 0 && height > 0) {
        XResizeWindow(display, window, unsigned(width), unsigned(height));
        XFlush(display);
    }
    // As the reader's benchmark: a moment on the list before the first click.
    sleepMs(1000);

    QJsonArray chapters;
    for (int row = 1; row <= 11 && complete; ++row) {
        if (row > 1) {
            ClientWindow::pressKey(display, XK_b);
            complete = !marks.waitFor(isIndex(row), pageTimeoutMs).isEmpty();
            if (!complete)
                break;
            sleepMs(350);
        }
        XWindowAttributes attributes;
        XGetWindowAttributes(display, window, &attributes);
        const double clickMs = wallClockMs();
        // The button fills the page; the lower half is the page in every browser.
        ClientWindow::click(display, window, attributes.width / 2, attributes.height * 3 / 4);
        const QJsonObject loaded = marks.waitFor(
            [row](const QJsonObject &mark) {
                return mark.value(QStringLiteral("kind")).toString() == QStringLiteral("chapter")
                    && mark.value(QStringLiteral("row")).toInt() == row;
            },
            pageTimeoutMs);
        complete = !loaded.isEmpty();
        chapters.append(QJsonObject{
            {QStringLiteral("row"), row},
            {QStringLiteral("loaded_ok"), complete},
            {QStringLiteral("load_ms"),
             complete ? loaded.value(QStringLiteral("time_ms")).toDouble() - clickMs : -1.0},
        });
        sleepMs(700);
        if (row == 1 && complete) {
            const ProcessTree::Memory first = ProcessTree::residentMemory(child);
            result.insert(QStringLiteral("first_chapter_memory_mb"),
                          double(first.bytes) / (1024.0 * 1024.0));
        }
    }
    result.insert(QStringLiteral("chapters"), chapters);
    result.insert(QStringLiteral("complete"), complete);

    if (complete) {
        sleepMs(1000);
        const ProcessTree::Memory memory = ProcessTree::residentMemory(child);
        result.insert(QStringLiteral("tree_memory_mb"), double(memory.bytes) / (1024.0 * 1024.0));
        result.insert(QStringLiteral("tree_processes"), memory.processes);
        result.insert(QStringLiteral("memory_method"), memory.method);
        const double before = ProcessTree::cpuSeconds(child);
        sleepMs(5000);
        result.insert(QStringLiteral("idle_cpu_percent"),
                      (ProcessTree::cpuSeconds(child) - before) / 5.0 * 100.0);
    }

    if (window)
        ClientWindow::requestClose(display, window);
    result.insert(QStringLiteral("closed_cleanly"), ClientWindow::waitForExit(child, 5000));
    ClientWindow::stopProgram(child);
    XCloseDisplay(display);
    std::printf("%s\n", QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
    return complete ? 0 : 1;
}
