// bench_startup PROGRAM: starts PROGRAM and measures, from outside, how long
// it takes from the start of the process until its window is mapped and
// until the window shows what it goes on showing (its first full paint).
// The program is not instrumented: the window is found through the window
// manager's client list (_NET_WM_PID) and its pixels are read over X.
// Prints one JSON object.

#include "WindowWatch.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

int ignoreXError(Display *, XErrorEvent *)
{
    return 0;
}

unsigned long cardinalProperty(Display *display, Window window, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    unsigned long value = 0;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data)
            == Success
        && data && count == 1 && format == 32) {
        value = *reinterpret_cast<unsigned long *>(data);
    }
    if (data)
        XFree(data);
    return value;
}

Window findWindowOf(Display *display, pid_t pid)
{
    static const Atom clientList = XInternAtom(display, "_NET_CLIENT_LIST", False);
    static const Atom wmPid = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    Window found = 0;
    if (XGetWindowProperty(display, DefaultRootWindow(display), clientList, 0, 1024, False,
                           XA_WINDOW, &type, &format, &count, &after, &data)
            == Success
        && data) {
        const auto *windows = reinterpret_cast<Window *>(data);
        for (unsigned long i = 0; i < count && !found; ++i) {
            if (cardinalProperty(display, windows[i], wmPid) == static_cast<unsigned long>(pid))
                found = windows[i];
        }
    }
    if (data)
        XFree(data);
    return found;
}

void closeWindow(Display *display, Window window)
{
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

bool waitForExit(pid_t pid, int timeoutMs)
{
    for (int waited = 0; waited < timeoutMs; waited += 10) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_startup PROGRAM [ARGS...]\n");
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "bench_startup: no X display\n");
        return 1;
    }
    XSetErrorHandler(ignoreXError);
    // How long the window is watched after it appears; a reader would be
    // reading the contents by then.
    constexpr std::int64_t watchAfterMapNs = 2'500'000'000;
    constexpr std::int64_t giveUpNs = 20'000'000'000;

    const std::int64_t startNs = steadyNowNs();
    const pid_t child = fork();
    if (child == 0) {
        execv(argv[1], argv + 1);
        std::perror("bench_startup: exec");
        _exit(127);
    }

    Window window = 0;
    std::int64_t mappedNs = -1;
    WindowWatch watch;
    while (steadyNowNs() - startNs < giveUpNs) {
        if (!window)
            window = findWindowOf(display, child);
        if (window && mappedNs < 0) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, window, &attributes)
                && attributes.map_state == IsViewable) {
                mappedNs = steadyNowNs();
                watch.start(window);
            }
        }
        if (mappedNs >= 0 && steadyNowNs() - mappedNs > watchAfterMapNs)
            break;
        std::this_thread::sleep_for(std::chrono::microseconds(mappedNs < 0 ? 300 : 20000));
    }
    watch.stop();
    const std::int64_t paintedNs = watch.settledSinceNs();

    if (window)
        closeWindow(display, window);
    bool closed = waitForExit(child, 10000);
    if (!closed) {
        kill(child, SIGKILL);
        waitForExit(child, 5000);
    }
    XCloseDisplay(display);

    const auto ms = [startNs](std::int64_t ns) { return ns < 0 ? -1.0 : double(ns - startNs) / 1e6; };
    std::printf("{\"program\": \"%s\", \"mapped_ms\": %.1f, \"painted_ms\": %.1f, "
                "\"closed_cleanly\": %s}\n",
                argv[1], ms(mappedNs), ms(paintedNs), closed ? "true" : "false");
    return mappedNs >= 0 && paintedNs >= 0 ? 0 : 1;
}
