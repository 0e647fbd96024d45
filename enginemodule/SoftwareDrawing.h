#pragma once

// The reader draws in software only: its window is a raster window and the
// engine module draws pages without OpenGL. On X11, Qt would still load the
// OpenGL driver when the engine starts, to ask it what it can do (Qt
// WebEngine does), and keep it loaded: Mesa's software rasteriser with LLVM,
// about 55 MiB of the reader's memory, used by nothing. This tells Qt's X11
// platform to leave OpenGL out for this process, unless the environment
// already chooses, and then puts the environment back as it was, so that
// programs the reader starts (a mail program for a mailto: link) have their
// OpenGL as usual. Other platforms are left as they are.
class SoftwareDrawing
{
public:
    // Before the application object.
    SoftwareDrawing();
    // After it: Qt has read the choice, and the environment is restored.
    void applicationMade();

    SoftwareDrawing(const SoftwareDrawing &) = delete;
    SoftwareDrawing &operator=(const SoftwareDrawing &) = delete;

private:
    bool m_set = false;
};
