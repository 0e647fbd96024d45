// What the program does around making its application: on X11 the platform
// settles on no OpenGL (so nothing, Qt WebEngine included, loads an OpenGL
// driver to ask it what it can do), and afterwards the environment is as it
// was, so that programs the reader starts have their OpenGL. A choice the
// environment already makes stays.

#include "enginemodule/SoftwareDrawing.h"

#include <QApplication>
#include <QOpenGLContext>
#include <QTest>

namespace {

constexpr char integrationVariable[] = "QT_XCB_GL_INTEGRATION";
QByteArray whileTheApplicationIsMade;

} // namespace

class SoftwareDrawingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noOpenGLOnX11AndTheEnvironmentRestored();
    void choiceOfTheEnvironmentStays();
};

void SoftwareDrawingTest::noOpenGLOnX11AndTheEnvironmentRestored()
{
    QCOMPARE(whileTheApplicationIsMade, QByteArray("none"));
    QVERIFY(!qEnvironmentVariableIsSet(integrationVariable));
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("the OpenGL integration is X11's");
    // With GLX on this X server the answer would be yes.
    QVERIFY(!QOpenGLContext::supportsThreadedOpenGL());
}

void SoftwareDrawingTest::choiceOfTheEnvironmentStays()
{
    qputenv(integrationVariable, "xcb_glx");
    {
        SoftwareDrawing drawing;
        QCOMPARE(qgetenv(integrationVariable), QByteArray("xcb_glx"));
        drawing.applicationMade();
        QCOMPARE(qgetenv(integrationVariable), QByteArray("xcb_glx"));
    }
    qunsetenv(integrationVariable);
}

int main(int argc, char **argv)
{
    qunsetenv(integrationVariable);
    SoftwareDrawing drawing;
    whileTheApplicationIsMade = qgetenv(integrationVariable);
    QApplication application(argc, argv);
    drawing.applicationMade();
    SoftwareDrawingTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_softwaredrawing.moc"
