#include "enginemodule/SharedOpenGLContext.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QThread>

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

QOpenGLContext *make(QThread *home)
{
    auto *context = new QOpenGLContext;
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
