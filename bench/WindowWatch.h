#pragma once

// Watches what an X window shows, from a thread with its own X connection:
// it reads a rectangle of the window's pixels over and over and keeps the
// time and a hash of each reading. The watched program does nothing for it.

#include <QRect>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class WindowWatch
{
public:
    struct Sample
    {
        std::int64_t timeNs; // steady clock, when the reading was asked for
        std::uint64_t hash;  // 0: the window could not be read (not viewable)
    };

    ~WindowWatch();

    // Starts reading `area` of the window (the whole window if empty).
    bool start(unsigned long window, const QRect &area = QRect());
    void stop();

    std::vector<Sample> samples() const;

    // When the window began to show what it shows now: the first reading of
    // the last run of identical readings. -1 if nothing was read.
    std::int64_t settledSinceNs() const;

    // The longest time between two changes of the picture in [fromNs, toNs],
    // the ends counted as changes.
    std::int64_t longestStillNs(std::int64_t fromNs, std::int64_t toNs) const;

    // The picture right now, read once: a hash, 0 when it cannot be read.
    static std::uint64_t readOnce(void *display, unsigned long window, const QRect &area);

private:
    void run(unsigned long window, QRect area);

    std::thread m_thread;
    std::atomic<bool> m_running{false};
    mutable std::mutex m_mutex;
    std::vector<Sample> m_samples;
};

// Steady clock in nanoseconds, the same clock in every process.
std::int64_t steadyNowNs();
