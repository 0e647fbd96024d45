#include "webengine/page/RenderProcess.h"

#if defined(Q_OS_WIN)
#include <qt_windows.h>
#include <psapi.h>
#elif defined(Q_OS_UNIX)
#include <csignal>
#include <sys/types.h>
#endif

#if defined(Q_OS_LINUX)
#include <QFile>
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
    // "VmRSS:    123456 kB" in the process's status.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = status.readAll();
    const qsizetype start = text.indexOf("\nVmRSS:");
    if (start < 0)
        return -1;
    const qsizetype end = text.indexOf('\n', start + 1);
    const QByteArray value = text.mid(start + 7, end - start - 7).trimmed();
    bool ok = false;
    const qint64 kilobytes = value.left(value.indexOf(' ')).toLongLong(&ok);
    return ok ? kilobytes * 1024 : -1;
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
