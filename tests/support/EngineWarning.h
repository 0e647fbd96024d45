#pragma once

namespace ReaderTest {

// Part of Qt WebEngine's warning when the engine starts with no shared
// OpenGL context made before it ("Qt WebEngine seems to be initialized from
// a plugin. Please set Qt::AA_ShareOpenGLContexts ..."). The program makes
// that context itself before it loads the engine module; without it the
// engine goes on with a context of its own, and the program may crash.
inline constexpr char enginePluginWarning[] = "seems to be initialized from a plugin";

} // namespace ReaderTest
