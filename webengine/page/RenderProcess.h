#pragma once

#include <QtGlobal>

// What the reader reads of, and does to, the engine's render process of a
// page, given the process id the page reports.
namespace RenderProcess {

// The process's memory in use (resident set on Linux, working set on
// Windows), in bytes; -1 where it cannot be read.
qint64 memoryBytes(qint64 pid);

// Ends the process at once. The engine notices and reports the page's
// process as gone; the page starts a new one for what it shows next.
bool end(qint64 pid);

} // namespace RenderProcess
