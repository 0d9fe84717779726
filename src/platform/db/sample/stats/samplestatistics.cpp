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

void SessionStatistics::logon(int sid)
{
    QMutexLocker lock(&m_mutex);
    Values v{};
    v[LogonsCumulative] = 1;
    v[LogonsCurrent] = 1;
    m_sessions.insert(sid, v);
}

void SessionStatistics::logoff(int sid)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_sessions.constFind(sid);
    if (it == m_sessions.constEnd())
        return;
    for (int i = 0; i < Count; ++i)
        if (i != LogonsCurrent)
            m_closed[i] += it.value()[i];
    m_sessions.erase(it);
}

void SessionStatistics::add(int sid, std::initializer_list<std::pair<Stat, qint64>> deltas)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_sessions.find(sid);
    if (it == m_sessions.end())
        return;
    for (const auto& [stat, delta] : deltas)
        it.value()[stat] += delta;
}

SessionStatistics::Values SessionStatistics::session(int sid) const
{
    QMutexLocker lock(&m_mutex);
    return m_sessions.value(sid, Values{});
}

std::vector<std::pair<int, SessionStatistics::Values>> SessionStatistics::sessions() const
{
    QMutexLocker lock(&m_mutex);
    std::vector<std::pair<int, Values>> out;
    for (auto it = m_sessions.constBegin(); it != m_sessions.constEnd(); ++it)
        out.emplace_back(it.key(), it.value());
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

SessionStatistics::Values SessionStatistics::system() const
{
    QMutexLocker lock(&m_mutex);
    Values total = m_closed;
    for (const Values& v : m_sessions)
        for (int i = 0; i < Count; ++i)
            total[i] += v[i];
    return total;
}

} // namespace sample
