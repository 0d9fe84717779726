#pragma once

// Per-session statistics of a sample database (V$SESSTAT, V$MYSTAT, V$SYSSTAT): counters
// that the session's calls move, readable from any session of the database.

#include <QString>

#include <array>
#include <atomic>
#include <initializer_list>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace sample {

namespace instance {
class InstanceRegistry;
}

class SessionStatistics
{
public:
    enum Stat {
        LogonsCumulative,
        LogonsCurrent,
        OpenedCursorsCumulative,
        UserCommits,
        UserRollbacks,
        UserCalls,
        RecursiveCalls,
        SessionLogicalReads,
        DbBlockGets,
        ConsistentGets,
        PhysicalReads,
        DbBlockChanges,
        PhysicalReadsDirect,
        PhysicalReadsDirectLob,
        RedoSize,
        RedoBufferAllocationRetries,
        TableScanRowsGotten,
        ParseCountTotal,
        ExecuteCount,
        BytesSent,
        BytesReceived,
        Roundtrips,
        SortsMemory,
        SortsDisk,
        Count
    };

    struct Definition
    {
        int number; // STATISTIC#
        const char* name;
        int statClass; // CLASS: 1 user, 2 redo, 8 cache, 64 SQL
    };
    static const std::array<Definition, Count>& definitions();

    using Values = std::array<qint64, Count>;

    // One session's counters. Only that session's calls move them, one call at a time, so
    // a move needs no lock; any session reads them.
    class Counters
    {
    public:
        void add(std::initializer_list<std::pair<Stat, qint64>> deltas)
        {
            for (const auto& [stat, delta] : deltas)
                m_values[stat].store(m_values[stat].load(std::memory_order_relaxed) + delta,
                                     std::memory_order_relaxed);
        }
        Values values() const;

    private:
        std::array<std::atomic<qint64>, Count> m_values{};
    };

    // The counters live with the sessions of the instance registry, which every process on
    // the database reads.
    void attach(std::shared_ptr<instance::InstanceRegistry> registry);
    // A live session's counters (null for an unknown session), for it to move.
    std::shared_ptr<Counters> counters(int sid) const;

    // One session's counters (zeros for an unknown session), every live session's, and the
    // totals of the instance.
    Values session(int sid) const;
    std::vector<std::pair<int, Values>> sessions() const;
    Values system() const;

private:
    std::shared_ptr<instance::InstanceRegistry> m_registry;
};

} // namespace sample
