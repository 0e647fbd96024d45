#include "ClientWindow.h"

#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace ClientWindow {

namespace {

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

int ignoreXError(Display *, XErrorEvent *)
{
    return 0;
}

} // namespace

Display *openDisplay()
{
    Display *display = XOpenDisplay(nullptr);
    if (display)
        XSetErrorHandler(ignoreXError);
    return display;
}

Window findByPid(Display *display, pid_t pid)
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

bool isViewable(Display *display, Window window)
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

void requestClose(Display *display, Window window)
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

void click(Display *display, Window window, int x, int y)
{
    int rootX = 0;
    int rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY,
                          &child);
    XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
}

void pressKey(Display *display, unsigned long keysym)
{
    const KeyCode code = XKeysymToKeycode(display, keysym);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XFlush(display);
}

pid_t startProgram(char *const *argv)
{
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);
        execv(argv[0], argv);
        std::perror("exec");
        _exit(127);
    }
    if (child > 0)
        setpgid(child, child);
    return child;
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

void stopProgram(pid_t pid)
{
    kill(-pid, SIGTERM);
    if (!waitForExit(pid, 5000))
        kill(-pid, SIGKILL);
    waitForExit(pid, 5000);
    // Helpers of the program that outlived it, still in its group.
    kill(-pid, SIGKILL);
}

} // namespace ClientWindow
