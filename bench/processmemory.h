// Resident memory of this process for the benchmarks (Linux /proc).
#pragma once

#include <QByteArray>
#include <QFile>

namespace bench {

// Resident set size ("VmRSS:") or its high-water mark ("VmHWM:") of this process, in MiB;
// -1 where /proc is not there.
inline double statusMiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

// Starts a new high-water mark at the current resident size.
inline void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

} // namespace bench
