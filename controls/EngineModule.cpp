#include "controls/EngineModule.h"

#include "EngineModuleFile.h"
#include "controls/WebViewBackend.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QOpenGLContext>
#include <QPluginLoader>
#include <QPointer>
#include <QThread>
#include <QtDebug>

QT_BEGIN_NAMESPACE
// Qt's setter for the application's shared OpenGL context; exported by
// Qt GUI, not declared in its public headers.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);
QT_END_NAMESPACE

namespace {

struct ModuleState
{
    QString directoryOverride;
    // Owned by the application: it goes with it, the module stays loaded.
    QPointer<QPluginLoader> loader;
    QString loaderPath;
    QOpenGLContext *shareContext = nullptr;
    // Making the context and loading the module's libraries, off the event
    // loop (prepareInBackground); until it has ended nothing else does either.
    QThread *preparation = nullptr;
    QOpenGLContext *preparedContext = nullptr; // written by the preparation
};

ModuleState &state()
{
    static ModuleState moduleState;
    return moduleState;
}

// Run by QCoreApplication's destructor: Qt GUI is still there, the module's
// views are gone. Clears the global, as Qt does for the context it makes.
void releaseSharedOpenGLContext()
{
    QOpenGLContext *context = state().shareContext;
    if (QOpenGLContext::globalShareContext() == context)
        qt_gl_set_global_share_context(nullptr);
    delete context;
    state().shareContext = nullptr;
}

// The engine starts from the application's shared OpenGL context, even
// though it draws in software here (the module sets Qt Quick's software
// backend, and Chromium then runs without the GPU). Qt makes that context at
// start-up when AA_ShareOpenGLContexts is set, which delays the window's
// first paint; the program does not set it, and the context is made here
// instead, before the engine is loaded, once the window is on screen.
// Without OpenGL (a virtual machine, a remote desktop without it) create()
// fails: the context is still handed over, so the engine starts as it
// would from Qt's own, finds it unusable and keeps to software, which it
// uses anyway.
QOpenGLContext *createSharedOpenGLContext()
{
    auto *context = new QOpenGLContext;
    if (!context->create())
        qWarning("Varnelik: no OpenGL context could be made; the web engine draws in software.");
    qt_gl_set_global_share_context(context);
    return context;
}

void adoptSharedOpenGLContext(QOpenGLContext *context)
{
    state().shareContext = context;
    qAddPostRoutine(releaseSharedOpenGLContext);
}

// Waits for a preparation still running, and takes over what it made.
void finishPreparation()
{
    ModuleState &module = state();
    if (!module.preparation)
        return;
    module.preparation->wait();
    module.preparation->deleteLater();
    module.preparation = nullptr;
    if (module.preparedContext)
        adoptSharedOpenGLContext(module.preparedContext);
    module.preparedContext = nullptr;
}

void makeSharedOpenGLContext()
{
    finishPreparation();
    if (QOpenGLContext::globalShareContext())
        return;
    adoptSharedOpenGLContext(createSharedOpenGLContext());
}

} // namespace

namespace EngineModule {

QString fileName()
{
    return QStringLiteral(VARNELIK_MODULE_FILE_NAME);
}

QString directory()
{
    if (!state().directoryOverride.isEmpty())
        return state().directoryOverride;
    return QDir::cleanPath(QDir(QCoreApplication::applicationDirPath())
                               .filePath(QStringLiteral(VARNELIK_MODULE_RELATIVE_DIR)));
}

QString filePath()
{
    return QDir(directory()).filePath(fileName());
}

bool setDirectory(const QString &directory)
{
    if (isLoaded()) {
        qWarning("Varnelik: the engine module is loaded already; it stays where it was found.");
        return false;
    }
    state().directoryOverride = directory;
    return true;
}

bool isLoaded()
{
    return state().loader && state().loader->isLoaded();
}

void prepareInBackground(QObject *receiver, const std::function<void()> &whenDone)
{
    ModuleState &module = state();
    // Making an OpenGL context (the driver loads) and loading the module
    // (Qt WebEngine's libraries, relocated and initialised) each hold the
    // thread for tens of milliseconds. Neither needs the event loop, so
    // both run on a thread of their own where the platform allows it; the
    // engine itself can only start on the main thread, after them.
    if (module.preparation || isLoaded() || QOpenGLContext::globalShareContext()
        || !QOpenGLContext::supportsThreadedOpenGL()) {
        QMetaObject::invokeMethod(receiver, whenDone, Qt::QueuedConnection);
        return;
    }
    QThread *mainThread = QThread::currentThread();
    const QString path = filePath();
    module.preparation = QThread::create([mainThread, path] {
        QOpenGLContext *context = createSharedOpenGLContext();
        context->moveToThread(mainThread);
        state().preparedContext = context;
        // Loaded here, instantiated later by backend() on the main thread;
        // the engine's libraries stay loaded whatever becomes of this object.
        QLibrary library(path);
        library.load();
    });
    QThread *thread = module.preparation;
    const auto finishThis = [thread] {
        if (state().preparation == thread)
            finishPreparation();
    };
    QObject::connect(thread, &QThread::finished, QCoreApplication::instance(), finishThis);
    // The thread talks to the window system: it must be done before the
    // application takes its connection down.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, thread, finishThis);
    QObject::connect(thread, &QThread::finished, receiver, whenDone);
    thread->start();
}

WebViewBackend *backend(QString *errorString)
{
    ModuleState &module = state();
    finishPreparation();
    const QString path = filePath();
    if (!module.loader || (!module.loader->isLoaded() && module.loaderPath != path)) {
        makeSharedOpenGLContext();
        delete module.loader;
        // Asked for by its full file name, never by a base name that the
        // loader would complete by each platform's own rules.
        module.loader = new QPluginLoader(path, QCoreApplication::instance());
        module.loaderPath = path;
    }
    auto *backend = qobject_cast<WebViewBackend *>(module.loader->instance());
    if (!backend && errorString)
        *errorString = module.loader->errorString();
    return backend;
}

} // namespace EngineModule
