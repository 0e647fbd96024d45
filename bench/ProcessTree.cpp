#include "ProcessTree.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTextStream>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <set>
#include <unordered_set>

// Memory is counted from /proc/PID/pagemap. For every mapping with resident
// pages (from /proc/PID/smaps) each present page is identified:
//  - by its physical frame number when the kernel shows it (root, or
//    CAP_SYS_ADMIN): a page shared by several processes, a shared library
//    page or the zygote's copy-on-write pages, is then counted exactly once;
//  - otherwise (frame numbers read as zero) a file or shared page by
//    (device, inode, page offset in the file) and a private anonymous page
//    by (process, address), which counts copy-on-write pages once per process.
// PSS is not used: it depends on whatever else runs on the machine.

namespace ProcessTree {

namespace {

constexpr std::uint64_t pagePresent = 1ULL << 63;
constexpr std::uint64_t pageFileOrShared = 1ULL << 61;
constexpr std::uint64_t frameMask = (1ULL << 55) - 1;

pid_t parentOf(const QString &pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // "pid (name) state ppid ...": the name may hold spaces and brackets.
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        return -1;
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    return fields.size() > 1 ? static_cast<pid_t>(fields.at(1).toInt()) : -1;
}

struct Mapping
{
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::uint64_t offset = 0;
    QByteArray device;
    std::uint64_t inode = 0;
    qint64 residentKb = 0;
};

std::vector<Mapping> residentMappings(pid_t pid)
{
    std::vector<Mapping> result;
    QFile smaps(QStringLiteral("/proc/%1/smaps").arg(pid));
    if (!smaps.open(QIODevice::ReadOnly))
        return result;
    Mapping current;
    bool inMapping = false;
    // /proc files report no size: read them whole, never by atEnd().
    const QList<QByteArray> lines = smaps.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("Rss:")) {
            current.residentKb = line.mid(4).trimmed().split(' ').value(0).toLongLong();
            continue;
        }
        // A mapping's header: "start-end perms offset device inode [path]".
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 5 && fields.at(0).contains('-') && !fields.at(0).endsWith(':')) {
            if (inMapping && current.residentKb > 0)
                result.push_back(current);
            const QList<QByteArray> range = fields.value(0).split('-');
            current = Mapping();
            current.start = range.value(0).toULongLong(nullptr, 16);
            current.end = range.value(1).toULongLong(nullptr, 16);
            current.offset = fields.value(2).toULongLong(nullptr, 16);
            current.device = fields.value(3);
            current.inode = fields.value(4).toULongLong();
            inMapping = true;
        }
    }
    if (inMapping && current.residentKb > 0)
        result.push_back(current);
    return result;
}

} // namespace

std::vector<pid_t> members(pid_t root)
{
    std::multimap<pid_t, pid_t> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool isPid = false;
        const int pid = entry.toInt(&isPid);
        if (isPid)
            children.emplace(parentOf(entry), static_cast<pid_t>(pid));
    }
    std::vector<pid_t> result{root};
    for (std::size_t next = 0; next < result.size(); ++next) {
        const auto range = children.equal_range(result[next]);
        for (auto it = range.first; it != range.second; ++it)
            result.push_back(it->second);
    }
    return result;
}

Memory residentMemory(pid_t root)
{
    const long pageSize = sysconf(_SC_PAGESIZE);
    std::unordered_set<std::uint64_t> frames;
    std::set<std::tuple<QByteArray, std::uint64_t, std::uint64_t>> filePages;
    qint64 privatePages = 0;
    bool framesVisible = false;
    Memory memory;

    for (pid_t pid : members(root)) {
        const int pagemap =
            ::open(QStringLiteral("/proc/%1/pagemap").arg(pid).toLocal8Bit().constData(), O_RDONLY);
        if (pagemap < 0)
            continue;
        ++memory.processes;
        for (const Mapping &mapping : residentMappings(pid)) {
            const std::uint64_t firstPage = mapping.start / static_cast<std::uint64_t>(pageSize);
            const std::uint64_t pages =
                (mapping.end - mapping.start) / static_cast<std::uint64_t>(pageSize);
            std::vector<std::uint64_t> entries(pages);
            const ssize_t read = ::pread(pagemap, entries.data(), pages * sizeof(std::uint64_t),
                                         static_cast<off_t>(firstPage * sizeof(std::uint64_t)));
            if (read <= 0)
                continue;
            const std::size_t got = static_cast<std::size_t>(read) / sizeof(std::uint64_t);
            for (std::size_t page = 0; page < got; ++page) {
                const std::uint64_t entry = entries[page];
                if (!(entry & pagePresent))
                    continue;
                const std::uint64_t frame = entry & frameMask;
                if (frame != 0) {
                    framesVisible = true;
                    frames.insert(frame);
                } else if ((entry & pageFileOrShared) && mapping.inode != 0) {
                    filePages.emplace(mapping.device, mapping.inode,
                                      mapping.offset / static_cast<std::uint64_t>(pageSize) + page);
                } else {
                    ++privatePages;
                }
            }
        }
        ::close(pagemap);
    }
    if (framesVisible) {
        memory.bytes = static_cast<qint64>(frames.size()) * pageSize;
        memory.method = QStringLiteral("distinct physical pages (pagemap frame numbers)");
    } else {
        memory.bytes = (static_cast<qint64>(filePages.size()) + privatePages) * pageSize;
        memory.method = QStringLiteral(
            "file pages by (device, inode, offset) once + private pages per process");
    }
    return memory;
}

double cpuSeconds(pid_t root)
{
    const double ticksPerSecond = static_cast<double>(sysconf(_SC_CLK_TCK));
    double total = 0;
    for (pid_t pid : members(root)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        // Fields 14 and 15 of stat (utime, stime), counted from after the name.
        total += static_cast<double>(fields.value(11).toLongLong() + fields.value(12).toLongLong())
            / ticksPerSecond;
    }
    return total;
}

} // namespace ProcessTree
