// bench_startup PROGRAM: starts PROGRAM and measures, from outside, how long
// it takes from the start of the process until its window is mapped and
// until the window shows what it goes on showing (its first full paint).
// The program is not instrumented: the window is found through the window
// manager's client list (_NET_WM_PID) and its pixels are read over X.
// Prints one JSON object.

#include "WindowWatch.h"

// Xlib after Qt: its macros (Bool, Status, CursorShape) clash with Qt's headers.
#include "ClientWindow.h"

#include <chrono>
#include <cstdio>
#include <thread>

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_startup PROGRAM [ARGS...]\n");
        return 2;
    }
    Display *display = ClientWindow::openDisplay();
    if (!display) {
        std::fprintf(stderr, "bench_startup: no X display\n");
        return 1;
    }
    // How long the window is watched after it appears; a reader would be
    // reading the contents by then.
    constexpr std::int64_t watchAfterMapNs = 2'500'000'000;
    constexpr std::int64_t giveUpNs = 20'000'000'000;

    const std::int64_t startNs = steadyNowNs();
    const pid_t child = ClientWindow::startProgram(argv + 1);

    Window window = 0;
    std::int64_t mappedNs = -1;
    WindowWatch watch;
    while (steadyNowNs() - startNs < giveUpNs) {
        if (!window)
            window = ClientWindow::findByPid(display, child);
        if (window && mappedNs < 0 && ClientWindow::isViewable(display, window)) {
            mappedNs = steadyNowNs();
            watch.start(window);
        }
        if (mappedNs >= 0 && steadyNowNs() - mappedNs > watchAfterMapNs)
            break;
        std::this_thread::sleep_for(std::chrono::microseconds(mappedNs < 0 ? 300 : 20000));
    }
    watch.stop();
    const std::int64_t paintedNs = watch.settledSinceNs();

    if (window)
        ClientWindow::requestClose(display, window);
    const bool closed = ClientWindow::waitForExit(child, 10000);
    ClientWindow::stopProgram(child);
    XCloseDisplay(display);

    const auto ms = [startNs](std::int64_t ns) {
        return ns < 0 ? -1.0 : double(ns - startNs) / 1e6;
    };
    std::printf("{\"program\": \"%s\", \"mapped_ms\": %.1f, \"painted_ms\": %.1f, "
                "\"closed_cleanly\": %s}\n",
                argv[1], ms(mappedNs), ms(paintedNs), closed ? "true" : "false");
    return mappedNs >= 0 && paintedNs >= 0 ? 0 : 1;
}
