#include "enginemodule/EngineModule.h"

#include "EngineModuleFile.h"
#include "enginemodule/SharedOpenGLContext.h"
#include "enginemodule/WebViewBackend.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QOpenGLContext>
#include <QPluginLoader>
#include <QPointer>
#include <QThread>
#include <QtDebug>

namespace {

struct ModuleState
{
    QString directoryOverride;
    // Owned by the application: it goes with it, the module stays loaded.
    QPointer<QPluginLoader> loader;
    QString loaderPath;
    // Loading the module's libraries, off the event loop
    // (prepareInBackground); until it has ended nothing else does either.
    QThread *preparation = nullptr;
};

ModuleState &state()
{
    static ModuleState moduleState;
    return moduleState;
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
    SharedOpenGLContext::ensure();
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
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, thread,
                     finishThis);
    QObject::connect(thread, &QThread::finished, receiver, whenDone);
    thread->start();
}

WebViewBackend *backend(QString *errorString)
{
    ModuleState &module = state();
    finishPreparation();
    const QString path = filePath();
    if (!module.loader || (!module.loader->isLoaded() && module.loaderPath != path)) {
        SharedOpenGLContext::ensure();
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
