#include "platform/db/sample/stats/samplestatistics.h"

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

void SessionStatistics::logon(int sid)
{
    auto counters = std::make_shared<Counters>();
    counters->add({{LogonsCumulative, 1}, {LogonsCurrent, 1}});
    QMutexLocker lock(&m_mutex);
    m_sessions[sid] = std::move(counters);
}

void SessionStatistics::logoff(int sid)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_sessions.find(sid);
    if (it == m_sessions.end())
        return;
    const Values values = it->second->values();
    for (int i = 0; i < Count; ++i)
        if (i != LogonsCurrent)
            m_closed[i] += values[i];
    m_sessions.erase(it);
}

std::shared_ptr<SessionStatistics::Counters> SessionStatistics::counters(int sid) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_sessions.find(sid);
    return it == m_sessions.end() ? nullptr : it->second;
}

SessionStatistics::Values SessionStatistics::session(int sid) const
{
    const std::shared_ptr<Counters> counters = this->counters(sid);
    return counters ? counters->values() : Values{};
}

std::vector<std::pair<int, SessionStatistics::Values>> SessionStatistics::sessions() const
{
    QMutexLocker lock(&m_mutex);
    std::vector<std::pair<int, Values>> out;
    for (const auto& [sid, counters] : m_sessions)
        out.emplace_back(sid, counters->values());
    return out;
}

SessionStatistics::Values SessionStatistics::system() const
{
    QMutexLocker lock(&m_mutex);
    Values total = m_closed;
    for (const auto& [sid, counters] : m_sessions) {
        const Values values = counters->values();
        for (int i = 0; i < Count; ++i)
            total[i] += values[i];
    }
    return total;
}

} // namespace sample
