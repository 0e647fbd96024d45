#include "webengine/rules/MemoryCeiling.h"

#include <algorithm>

namespace MemoryCeiling {

qint64 forMachine(qint64 physicalBytes)
{
    if (physicalBytes <= 0)
        return maximumBytes;
    return std::min(maximumBytes, physicalBytes / 4);
}

int checkIntervalMs(qint64 ceilingBytes)
{
    if (ceilingBytes <= 0)
        return longestCheckIntervalMs;
    const qint64 halfCeilingMs = ceilingBytes * 1000 / 2 / fastestGrowthBytesPerSecond;
    return int(std::clamp<qint64>(halfCeilingMs, shortestCheckIntervalMs, longestCheckIntervalMs));
}

} // namespace MemoryCeiling
