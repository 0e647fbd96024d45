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
    // Loading the module's libraries, off the event loop
    // (prepareInBackground); until it has ended nothing else does either.
    QThread *preparation = nullptr;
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

// Qt WebEngine expects the application's shared OpenGL context to exist
// when it starts, and takes the program for a plugin without it. The engine
// draws in software here (the module sets Qt Quick's software backend, and
// Chromium then runs with OpenGL disabled), so the context is never used:
// it is handed over as it is, not made. Making it would load the OpenGL
// driver (Mesa's software rasteriser here, with LLVM) into the program for
// nothing. The program does not set AA_ShareOpenGLContexts either, with
// which Qt would make the context at start-up, before the window's first
// paint.
QOpenGLContext *createSharedOpenGLContext()
{
    auto *context = new QOpenGLContext;
    qt_gl_set_global_share_context(context);
    return context;
}

void adoptSharedOpenGLContext(QOpenGLContext *context)
{
    state().shareContext = context;
    qAddPostRoutine(releaseSharedOpenGLContext);
}

// Waits for a preparation still running.
void finishPreparation()
{
    ModuleState &module = state();
    if (!module.preparation)
        return;
    module.preparation->wait();
    module.preparation->deleteLater();
    module.preparation = nullptr;
}

void makeSharedOpenGLContext()
{
    finishPreparation();
    if (QOpenGLContext::globalShareContext())
        return;
    adoptSharedOpenGLContext(createSharedOpenGLContext());
}

// Chapter pages reach screen readers only when the engine exposes their
// accessibility tree, which Qt WebEngine does on Linux only when this is set
// as the engine starts (with the module's first page view). This is the
// program's own choice, not left to the reader's environment. On Windows Qt
// WebEngine exposes pages by default.
void exposePagesToScreenReaders()
{
#ifdef Q_OS_LINUX
    qputenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1");
#endif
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
    // Loading the module (Qt WebEngine's libraries, relocated and
    // initialised) holds the thread for tens of milliseconds and needs no
    // event loop, so it runs on a thread of its own; the engine itself can
    // only start on the main thread, after it.
    if (module.preparation || isLoaded()) {
        QMetaObject::invokeMethod(receiver, whenDone, Qt::QueuedConnection);
        return;
    }
    // Qt WebEngine looks for the shared context as soon as its library is
    // loaded.
    makeSharedOpenGLContext();
    const QString path = filePath();
    module.preparation = QThread::create([path] {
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
    // The libraries' initialisers may reach Qt GUI: the thread must be done
    // before the application goes.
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
        exposePagesToScreenReaders();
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
