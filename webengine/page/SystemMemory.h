#pragma once

#include <QtGlobal>

// The machine's physical memory, which Qt does not report.
namespace SystemMemory {

// In bytes; 0 where the system does not say.
qint64 physicalBytes();

} // namespace SystemMemory
