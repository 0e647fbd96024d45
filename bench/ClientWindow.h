#pragma once

// The top-level windows of other programs, found and driven over X: by the
// window manager's client list (_NET_WM_PID), with input sent through the
// XTEST extension as if from the keyboard and mouse.

#include <X11/Xlib.h>

#include <cstdint>
#include <sys/types.h>

namespace ClientWindow {

// The X display of DISPLAY, where errors about windows that went away
// meanwhile are ignored; nullptr if there is none.
Display *openDisplay();

// The client window whose _NET_WM_PID is `pid`, 0 if there is none (yet).
Window findByPid(Display *display, pid_t pid);

bool isViewable(Display *display, Window window);

// Asks the window to close, as its close button would.
void requestClose(Display *display, Window window);

// A left click at (x, y) of the window.
void click(Display *display, Window window, int x, int y);

// Presses and releases the key of a keysym (with no modifier).
void pressKey(Display *display, unsigned long keysym);

// Starts the program in a process group of its own; returns its id.
pid_t startProgram(char *const *argv);

// Waits for a child to end; true if it did in time.
bool waitForExit(pid_t pid, int timeoutMs);

// Ends what is left of a program started by startProgram: its process
// group, politely first.
void stopProgram(pid_t pid);

} // namespace ClientWindow
