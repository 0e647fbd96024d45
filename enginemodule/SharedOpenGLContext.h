#pragma once

class QOpenGLContext;
class QThread;

// The application's shared OpenGL context, which the web engine starts
// from. Qt makes it at start-up when AA_ShareOpenGLContexts is set, which
// delays the window's first paint; the program does not set it, and makes
// the context here instead, once the window is on screen and before the
// engine is loaded. It lives until the application ends.
namespace SharedOpenGLContext {

// Makes a context, sets it as the application's shared one and hands it to
// `home`'s thread. Needs no event loop: it may run on a thread of its own.
// Without OpenGL (a virtual machine, a remote desktop without it) the
// context cannot be created; it is set all the same, so the engine starts
// as it would from Qt's own, finds it unusable and keeps to software.
QOpenGLContext *make(QThread *home);

// Keeps a context from make() until the application ends, then clears the
// global and deletes it. On the main thread.
void keep(QOpenGLContext *context);

// Makes and keeps a context now, unless the application has one already.
void ensure();

} // namespace SharedOpenGLContext
