#pragma once

// How long tests wait, where they must wait a fixed time, and Qt Test's
// QTRY_* waits in a form that builds clean with -Wconversion on every Qt the
// reader supports. Every test that uses QTRY_* includes this header.

#include <QTest>
#include <QtGlobal>

#include <chrono>
#include <limits>

namespace ReaderTest {

// How long a test watches for something that must not happen (a second
// request, a box, a crash once a view is gone) before it believes that it
// does not. Everything else waits for a signal or a state instead. What
// these tests watch for comes within tens of milliseconds when it comes at
// all (a queued call, a loopback request); a fault that takes longer than
// this to show is not caught.
inline constexpr int quietPeriodMs = 500;

// A QTRY_* timeout as Qt Test counts it, in whole milliseconds in an int;
// a longer one waits as long as an int allows.
constexpr int tryTimeoutMs(std::chrono::milliseconds timeout)
{
    return timeout.count() > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                             : static_cast<int>(timeout.count());
}

} // namespace ReaderTest

#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
// Since Qt 6.7 QTRY_* take their timeout as a std::chrono::milliseconds and
// hand its count (a long) to an int unconverted, which -Wconversion reports
// at every use. The same wait, with the conversion written out; the loop and
// the failure message stay Qt's own.
#undef QTRY_IMPL
// clang-format off
#define QTRY_IMPL(expr, timeoutAsGiven) \
    const int qt_test_timeoutValue = ::ReaderTest::tryTimeoutMs([&] { \
        using namespace std::chrono_literals; \
        return std::chrono::milliseconds{timeoutAsGiven}; \
    }()); \
    const int qt_test_step = qt_test_timeoutValue < 350 ? qt_test_timeoutValue / 7 + 1 : 50; \
    { QTRY_LOOP_IMPL(expr, qt_test_timeoutValue, qt_test_step) } \
    QTRY_TIMEOUT_DEBUG_IMPL(expr, qt_test_timeoutValue, qt_test_step)
// clang-format on
#endif
