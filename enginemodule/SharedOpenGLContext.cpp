#include "enginemodule/SharedOpenGLContext.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QThread>
#include <QtDebug>

QT_BEGIN_NAMESPACE
// Qt's setter for the application's shared OpenGL context; exported by
// Qt GUI, not declared in its public headers.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);
QT_END_NAMESPACE

namespace {

QOpenGLContext *keptContext = nullptr;

// Run by QCoreApplication's destructor: Qt GUI is still there, the module's
// views are gone. Clears the global, as Qt does for the context it makes.
void release()
{
    if (QOpenGLContext::globalShareContext() == keptContext)
        qt_gl_set_global_share_context(nullptr);
    delete keptContext;
    keptContext = nullptr;
}

} // namespace

namespace SharedOpenGLContext {

// The engine starts from this context even though it draws in software here
// (the module sets Qt Quick's software backend, and Chromium then runs
// without the GPU).
QOpenGLContext *make(QThread *home)
{
    auto *context = new QOpenGLContext;
    if (!context->create())
        qWarning("Varnelik: no OpenGL context could be made; the web engine draws in software.");
    qt_gl_set_global_share_context(context);
    context->moveToThread(home);
    return context;
}

void keep(QOpenGLContext *context)
{
    keptContext = context;
    qAddPostRoutine(release);
}

void ensure()
{
    if (QOpenGLContext::globalShareContext())
        return;
    keep(make(QThread::currentThread()));
}

} // namespace SharedOpenGLContext
