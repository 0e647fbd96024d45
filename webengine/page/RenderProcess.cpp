#include "webengine/page/RenderProcess.h"

#if defined(Q_OS_WIN)
#include <qt_windows.h>
#include <psapi.h>
#elif defined(Q_OS_UNIX)
#include <csignal>
#include <sys/types.h>
#endif

#if defined(Q_OS_LINUX)
#include <QByteArray>
#include <QFile>
#include <QList>
#include <unistd.h>
#endif

namespace RenderProcess {

qint64 memoryBytes(qint64 pid)
{
    if (pid <= 0)
        return -1;
#if defined(Q_OS_WIN)
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ, FALSE,
                                 static_cast<DWORD>(pid));
    if (!process)
        return -1;
    PROCESS_MEMORY_COUNTERS counters;
    const bool read = GetProcessMemoryInfo(process, &counters, sizeof counters);
    CloseHandle(process);
    return read ? static_cast<qint64>(counters.WorkingSetSize) : -1;
#elif defined(Q_OS_LINUX)
    // "size resident shared ..." in pages: the resident set, the same as
    // VmRSS in the process's status, which is longer for the kernel to write.
    QFile statm(QStringLiteral("/proc/%1/statm").arg(pid));
    if (!statm.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return -1;
    char text[128];
    const qint64 length = statm.read(text, sizeof text);
    if (length <= 0)
        return -1;
    const QList<QByteArray> fields = QByteArray(text, length).split(' ');
    bool ok = false;
    const qint64 pages = fields.value(1).toLongLong(&ok);
    const long pageSize = sysconf(_SC_PAGESIZE);
    return ok && pageSize > 0 ? pages * pageSize : -1;
#else
    return -1;
#endif
}

bool end(qint64 pid)
{
    if (pid <= 0)
        return false;
#if defined(Q_OS_WIN)
    HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid));
    if (!process)
        return false;
    const bool ended = TerminateProcess(process, 1);
    CloseHandle(process);
    return ended;
#elif defined(Q_OS_UNIX)
    return ::kill(static_cast<pid_t>(pid), SIGKILL) == 0;
#else
    return false;
#endif
}

} // namespace RenderProcess
