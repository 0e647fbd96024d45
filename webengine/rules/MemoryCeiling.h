#pragma once

#include <QtGlobal>

// How much memory a chapter page's render process may take, and how often
// that is checked. A chapter of the book takes well under 200 MB; the
// ceiling leaves a page ten times that, and keeps three quarters of a small
// machine for the system and the reader itself.
namespace MemoryCeiling {

inline constexpr qint64 maximumBytes = qint64(2) << 30;

// The fastest a page's memory is expected to grow (a canvas bomb): the
// checks come often enough that a page growing this fast is ended before
// it reaches twice its ceiling.
inline constexpr qint64 fastestGrowthBytesPerSecond = qint64(1) << 30;

// Bounds of the time between checks: a check reads one small file of the
// system's (or asks Windows once), and need not come more often than this.
inline constexpr int shortestCheckIntervalMs = 50;
inline constexpr int longestCheckIntervalMs = 500;

// 2 GiB, or a quarter of the machine's physical memory where that is less;
// 2 GiB where the system does not say how much it has (physicalBytes 0).
qint64 forMachine(qint64 physicalBytes);

// For a ceiling in bytes (0: none): a page growing at the fastest rate
// past the ceiling just after one check has taken at most half the ceiling
// again at the next, which leaves the other half for ending it.
int checkIntervalMs(qint64 ceilingBytes);

} // namespace MemoryCeiling
