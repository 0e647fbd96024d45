#include "enginemodule/SoftwareDrawing.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QtGlobal>

namespace {

// Qt's X11 platform reads its OpenGL integration from this variable.
constexpr char integrationVariable[] = "QT_XCB_GL_INTEGRATION";

} // namespace

SoftwareDrawing::SoftwareDrawing()
{
#if defined(Q_OS_LINUX)
    if (!qEnvironmentVariableIsSet(integrationVariable)) {
        qputenv(integrationVariable, "none");
        m_set = true;
    }
#endif
}

void SoftwareDrawing::applicationMade()
{
    if (!m_set)
        return;
    // The X11 platform takes the integration the first time anyone asks it
    // about OpenGL; asking once here settles it before the variable goes.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        QOpenGLContext::supportsThreadedOpenGL();
    qunsetenv(integrationVariable);
    m_set = false;
}
