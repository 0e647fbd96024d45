// The program block: the application, its one window, the event loop.

#include "Application.h"
#include "QtTranslations.h"
#include "Unit2.h"
#include "VarnelikConfig.h"
#include "enginemodule/SoftwareDrawing.h"

#include <QIcon>
#include <QImageReader>
#include <QPixmap>

namespace {

// The program's icon from its own resources, read as the PNG files they
// are. Given only a file, Qt asks every image format plugin whether it can
// read it, and so loads them all before the window shows: with Qt 6.8 that
// includes the PDF plugin, which brings Qt PDF and its libraries.
QIcon programIcon()
{
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        QImageReader reader(QStringLiteral(":/icons/%1x%1/" VARNELIK_APP_ID ".png").arg(size),
                            "png");
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    return icon;
}

} // namespace

int main(int, char **)
{
    // The reader takes no command line. Qt would otherwise read its own
    // options (style, platform, the engine's switches) from argv, so the
    // application sees the program's name and nothing else.
    static int argumentCount = 1;
    static char programName[] = "Varnelik";
    static char *arguments[] = {programName, nullptr};

    // No OpenGL context is made for the window (no AA_ShareOpenGLContexts):
    // making one delays the first paint, and the web engine module draws in
    // software, so nothing here shares contexts with it.
    SoftwareDrawing softwareDrawing;
    Application application(argumentCount, arguments);
    softwareDrawing.applicationMade();
    QApplication::setApplicationName(QStringLiteral("Varnelik"));
    QApplication::setApplicationVersion(QStringLiteral(VARNELIK_VERSION));
    // One identity with the desktop entry; the icon from the program's own resources.
    QGuiApplication::setDesktopFileName(QStringLiteral(VARNELIK_APP_ID));
    QApplication::setWindowIcon(programIcon());
    QtTranslations::installRussian();

    TForm2 form;
    Form2 = &form;
    application.setMainWindow(&form);
    form.show();
    const int exitCode = QApplication::exec();
    Form2 = nullptr;
    return exitCode;
}
