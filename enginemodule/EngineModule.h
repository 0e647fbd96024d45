#pragma once

#include <QString>

#include <functional>

class QObject;
class WebViewBackend;

// The web engine module, once per process: where it is, loading it, and
// what the engine needs from the application before it starts. The module
// is a plugin that the build names and places (cmake/EngineModule.cmake);
// the program asks for exactly the file the build made, beside itself on
// Windows and in lib/<triplet>/varnelik on Linux. Once loaded it stays loaded: its
// objects live until the application ends.
namespace EngineModule {

// The module's file name, as the build made it.
QString fileName();

// The folder the program looks in: its own folder, or the one given to
// setDirectory().
QString directory();

// The full path the loader asks for.
QString filePath();

// Looks for the module in another folder (tests, benchmarks). Only until
// the module has been loaded: after that it changes nothing, says so on
// stderr and returns false.
bool setDirectory(const QString &directory);

// Whether the module has been loaded.
bool isLoaded();

// Does what can be done of loading the module without holding the event
// loop (the OpenGL context the engine expects, the module's libraries), on
// a thread of its own, then calls whenDone on receiver's thread. Where that
// is not possible, or nothing is left to do, whenDone comes at the next turn
// of the event loop. backend() waits for a preparation still running.
void prepareInBackground(QObject *receiver, const std::function<void()> &whenDone);

// Loads the module if not done yet and returns its entry point; nullptr if
// it cannot, with the loader's reason in *errorString.
WebViewBackend *backend(QString *errorString);

} // namespace EngineModule
