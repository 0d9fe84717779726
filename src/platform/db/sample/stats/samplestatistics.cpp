#include "platform/db/sample/stats/samplestatistics.h"

#include "platform/db/sample/instance/sampleinstanceregistry.h"

#include <algorithm>

namespace sample {

const std::array<SessionStatistics::Definition, SessionStatistics::Count>& SessionStatistics::definitions()
{
    // Oracle's names and classes; the numbers keep Oracle's order of the classes.
    static const std::array<Definition, Count> list = {{
        {0, "logons cumulative", 1},
        {1, "logons current", 1},
        {2, "opened cursors cumulative", 1},
        {6, "user commits", 1},
        {7, "user rollbacks", 1},
        {8, "user calls", 1},
        {9, "recursive calls", 1},
        {14, "session logical reads", 1},
        {134, "db block gets", 8},
        {135, "consistent gets", 8},
        {144, "physical reads", 8},
        {149, "db block changes", 8},
        {151, "physical reads direct", 8},
        {157, "physical reads direct (lob)", 8},
        {200, "redo size", 2},
        {209, "redo buffer allocation retries", 2},
        {600, "table scan rows gotten", 64},
        {620, "parse count (total)", 64},
        {624, "execute count", 64},
        {1400, "bytes sent via SQL*Net to client", 1},
        {1401, "bytes received via SQL*Net from client", 1},
        {1402, "SQL*Net roundtrips to/from client", 1},
        {1450, "sorts (memory)", 64},
        {1451, "sorts (disk)", 64},
    }};
    return list;
}

SessionStatistics::Values SessionStatistics::Counters::values() const
{
    Values out;
    for (int i = 0; i < Count; ++i)
        out[i] = m_values[i].load(std::memory_order_relaxed);
    return out;
}

void SessionStatistics::attach(std::shared_ptr<instance::InstanceRegistry> registry)
{
    m_registry = std::move(registry);
}

std::shared_ptr<SessionStatistics::Counters> SessionStatistics::counters(int sid) const
{
    instance::SessionSlot* slot = m_registry->liveSlot(sid);
    // Shares the registry's lifetime: the counters live in its memory.
    return slot ? std::shared_ptr<Counters>(m_registry, &slot->counters) : nullptr;
}

SessionStatistics::Values SessionStatistics::session(int sid) const
{
    const std::shared_ptr<Counters> counters = this->counters(sid);
    return counters ? counters->values() : Values{};
}

std::vector<std::pair<int, SessionStatistics::Values>> SessionStatistics::sessions() const
{
    std::vector<std::pair<int, Values>> out;
    for (const instance::SessionInfo& s : m_registry->sessions())
        out.emplace_back(s.sid, s.counters);
    return out;
}

SessionStatistics::Values SessionStatistics::system() const
{
    return m_registry->systemTotals();
}

} // namespace sample
