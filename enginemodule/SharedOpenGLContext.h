#pragma once

class QOpenGLContext;
class QThread;

// The application's shared OpenGL context, which Qt WebEngine expects to
// exist when it starts (without it, the engine takes the program for a
// plugin). The engine draws in software here (the module sets Qt Quick's
// software backend, and Chromium then runs with OpenGL disabled), so the
// context is never used: it is handed over as it is, never created, since
// creating it would load the OpenGL driver (Mesa's software rasteriser with
// LLVM here) into the program for nothing. Qt would create one at start-up
// with AA_ShareOpenGLContexts, which the program does not set. It lives
// until the application ends.
namespace SharedOpenGLContext {

// Makes a context object, sets it as the application's shared one and hands
// it to `home`'s thread.
QOpenGLContext *make(QThread *home);

// Keeps a context from make() until the application ends, then clears the
// global and deletes it. On the main thread.
void keep(QOpenGLContext *context);

// Makes and keeps a context now, unless the application has one already.
void ensure();

} // namespace SharedOpenGLContext
