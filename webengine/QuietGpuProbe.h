#pragma once

#include <QtGlobal>

// Qt WebEngine 6.7 and later ask the graphics driver who made it, through
// OpenGL and then Vulkan, each time the engine starts. The reader leaves
// OpenGL out of its process on purpose (it draws in software, see
// SoftwareDrawing), so on X11 the question fails, and Qt says so in eight
// warnings on standard error that tell a reader nothing. For as long as this
// object lives (the engine's start), exactly those lines are dropped and
// every other message goes on as before. The logging rule that brings back
// the engine's own lines brings these back too.
class QuietGpuProbe
{
public:
    QuietGpuProbe();
    ~QuietGpuProbe();
    QuietGpuProbe(const QuietGpuProbe &) = delete;
    QuietGpuProbe &operator=(const QuietGpuProbe &) = delete;

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message);

    bool m_installed = false;
};
