#include "WindowWatch.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>

std::int64_t steadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

namespace {

// X errors (a window that went away, not yet mapped) are expected here.
int ignoreXError(Display *, XErrorEvent *)
{
    return 0;
}

std::uint64_t fnv1a(const unsigned char *data, std::size_t size, std::uint64_t hash)
{
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= data[i];
        hash *= 1099511628211ULL;
    }
    return hash;
}

} // namespace

WindowWatch::~WindowWatch()
{
    stop();
}

std::uint64_t WindowWatch::readOnce(void *display, unsigned long window, const QRect &area)
{
    auto *x = static_cast<Display *>(display);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x, window, &attributes) || attributes.map_state != IsViewable)
        return 0;
    const QRect whole(0, 0, attributes.width, attributes.height);
    const QRect rect = area.isEmpty() ? whole : area.intersected(whole);
    if (rect.isEmpty())
        return 0;
    XImage *image = XGetImage(x, window, rect.x(), rect.y(), static_cast<unsigned>(rect.width()),
                              static_cast<unsigned>(rect.height()), AllPlanes, ZPixmap);
    if (!image)
        return 0;
    std::uint64_t hash = 14695981039346656037ULL;
    for (int row = 0; row < image->height; ++row) {
        const auto *line = reinterpret_cast<const unsigned char *>(image->data)
            + static_cast<std::ptrdiff_t>(row) * image->bytes_per_line;
        hash =
            fnv1a(line, static_cast<std::size_t>(image->width * image->bits_per_pixel / 8), hash);
    }
    XDestroyImage(image);
    return hash == 0 ? 1 : hash;
}

bool WindowWatch::start(unsigned long window, const QRect &area)
{
    stop();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_samples.clear();
        m_samples.reserve(20000);
    }
    m_running = true;
    m_thread = std::thread([this, window, area] { run(window, area); });
    return true;
}

void WindowWatch::stop()
{
    m_running = false;
    if (m_thread.joinable())
        m_thread.join();
}

void WindowWatch::run(unsigned long window, QRect area)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return;
    XSetErrorHandler(ignoreXError);
    while (m_running) {
        const std::int64_t now = steadyNowNs();
        const std::uint64_t hash = readOnce(display, window, area);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_samples.push_back({now, hash});
        }
        // About one reading a millisecond; a reading itself takes about as long.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    XCloseDisplay(display);
}

std::vector<WindowWatch::Sample> WindowWatch::samples() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_samples;
}

std::int64_t WindowWatch::settledSinceNs() const
{
    const std::vector<Sample> all = samples();
    if (all.empty() || all.back().hash == 0)
        return -1;
    std::size_t first = all.size() - 1;
    while (first > 0 && all[first - 1].hash == all.back().hash)
        --first;
    return all[first].timeNs;
}

std::int64_t WindowWatch::longestStillNs(std::int64_t fromNs, std::int64_t toNs) const
{
    const std::vector<Sample> all = samples();
    std::int64_t lastChange = fromNs;
    std::int64_t longest = 0;
    std::uint64_t previous = 0;
    bool havePrevious = false;
    for (const Sample &sample : all) {
        if (sample.timeNs < fromNs || sample.timeNs > toNs) {
            if (sample.timeNs < fromNs) {
                previous = sample.hash;
                havePrevious = true;
            }
            continue;
        }
        if (havePrevious && sample.hash != previous) {
            longest = std::max(longest, sample.timeNs - lastChange);
            lastChange = sample.timeNs;
        }
        previous = sample.hash;
        havePrevious = true;
    }
    return std::max(longest, toNs - lastChange);
}
