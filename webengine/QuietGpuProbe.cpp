#include "webengine/QuietGpuProbe.h"

#include "webengine/EngineEnvironment.h"

#include <QString>
#include <QStringView>

#include <atomic>

namespace {

// The handler before ours; messages that are not the probe's go to it.
std::atomic<QtMessageHandler> previousHandler{nullptr};

// What Qt 6.8 writes when neither OpenGL nor Vulkan is there to ask.
constexpr QStringView probeLines[] = {
    u"QXcbIntegration: Cannot create platform OpenGL context, neither GLX nor EGL are enabled",
    u"QXcbIntegration: Cannot create platform offscreen surface, neither GLX nor EGL are enabled",
    u"QRhiGles2: Failed to create temporary context",
    u"QRhiGles2: Failed to create context",
    u"Failed to create platform Vulkan instance",
    u"Unable to detect GPU vendor.",
};
// Followed by the driver's error code.
constexpr QStringView vulkanInstanceLine = u"Failed to create Vulkan instance: ";

bool isProbeLine(QtMsgType type, const QString &message)
{
    if (type != QtWarningMsg)
        return false;
    for (const QStringView line : probeLines) {
        if (message == line)
            return true;
    }
    return message.startsWith(vulkanInstanceLine);
}

} // namespace

QuietGpuProbe::QuietGpuProbe()
{
    if (EngineEnvironment::engineLinesWanted())
        return;
    // Qt gives back its default handler when none was installed.
    previousHandler = qInstallMessageHandler(&QuietGpuProbe::handle);
    m_installed = true;
}

QuietGpuProbe::~QuietGpuProbe()
{
    if (m_installed)
        qInstallMessageHandler(previousHandler.exchange(nullptr));
}

void QuietGpuProbe::handle(QtMsgType type, const QMessageLogContext &context,
                           const QString &message)
{
    if (isProbeLine(type, message))
        return;
    if (const QtMessageHandler previous = previousHandler.load())
        previous(type, context, message);
}
