#include "webengine/rules/SelfLoadLimit.h"

#include <algorithm>

namespace {

qint64 longestWindow(SelfLoadLimit::Kind kind)
{
    qint64 longest = 0;
    for (const SelfLoadLimit::Limit &limit : SelfLoadLimit::limits) {
        if (limit.kind == kind)
            longest = std::max(longest, limit.windowMs);
    }
    return longest;
}

} // namespace

SelfLoadLimit::Verdict SelfLoadLimit::pageStarts(Kind kind, qint64 now)
{
    if (m_refusing)
        return Verdict::Refuse;
    if (kind == Kind::Other
        || (m_lastReaderInput && now - *m_lastReaderInput < readerInputGraceMs)) {
        return Verdict::Allow;
    }
    QList<qint64> &times = m_times[kind == Kind::Load ? 0 : 1];
    times.append(now);
    const qint64 kept = longestWindow(kind);
    while (now - times.constFirst() > kept)
        times.removeFirst();
    for (const Limit &limit : limits) {
        if (limit.kind != kind)
            continue;
        const auto inWindow = std::count_if(times.cbegin(), times.cend(), [&](qint64 time) {
            return now - time <= limit.windowMs;
        });
        if (inWindow > limit.loads) {
            m_refusing = true;
            return Verdict::StartRefusing;
        }
    }
    return Verdict::Allow;
}

void SelfLoadLimit::readerActed(qint64 now)
{
    restart();
    m_lastReaderInput = now;
}

void SelfLoadLimit::restart()
{
    for (QList<qint64> &times : m_times)
        times.clear();
    m_refusing = false;
}
