#pragma once

// How long tests wait, where they must wait a fixed time.

namespace ReaderTest {

// How long a test watches for something that must not happen (a second
// request, a box, a crash once a view is gone) before it believes that it
// does not. Everything else waits for a signal or a state instead. What
// these tests watch for comes within tens of milliseconds when it comes at
// all (a queued call, a loopback request); a fault that takes longer than
// this to show is not caught.
inline constexpr int quietPeriodMs = 500;

} // namespace ReaderTest
