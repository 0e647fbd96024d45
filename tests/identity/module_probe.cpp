// Says where the program looks for its web engine module and what is there,
// as the program's own loader sees it, without loading the module. Built
// beside the program, so that it resolves the module's place as the program
// does; the identity_engine_module test also copies it into the installed tree.
// Prints one JSON object: the path asked for, the interface the plugin found
// there declares, and the interface the program expects.

#include "enginemodule/EngineModule.h"
#include "enginemodule/WebViewBackend.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPluginLoader>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QString path = EngineModule::filePath();
    // Reads the plugin's metadata from the file; the module is not loaded.
    QPluginLoader loader(path);
    const QJsonObject report{
        {QStringLiteral("path"), path},
        {QStringLiteral("iid"), loader.metaData().value(QStringLiteral("IID"))},
        {QStringLiteral("expected_iid"), QStringLiteral(WebViewBackend_iid)},
    };
    std::fputs(QJsonDocument(report).toJson(QJsonDocument::Compact).constData(), stdout);
    return 0;
}
