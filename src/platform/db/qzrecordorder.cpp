#include "platform/db/qzrecordorder.h"

#include <algorithm>
#include <numeric>

void TqzRecordOrder::rebuildIndex() const
{
    if (m_indexValid)
        return;
    m_starts.resize(m_runs.size());
    int start = 0;
    for (size_t i = 0; i < m_runs.size(); ++i) {
        m_starts[i] = start;
        start += m_runs[i].count;
    }
    m_byId.resize(m_runs.size());
    std::iota(m_byId.begin(), m_byId.end(), 0);
    std::sort(m_byId.begin(), m_byId.end(),
              [this](int a, int b) { return m_runs[a].first < m_runs[b].first; });
    m_indexValid = true;
}

int TqzRecordOrder::runAt(int position) const
{
    rebuildIndex();
    const auto it = std::upper_bound(m_starts.begin(), m_starts.end(), position);
    return static_cast<int>(it - m_starts.begin()) - 1;
}

quint64 TqzRecordOrder::idAt(int position) const
{
    Q_ASSERT(position >= 0 && position < m_count);
    if (m_runs.size() == 1) // records as fetched, no index needed
        return m_runs.front().first + static_cast<quint64>(position);
    const int run = runAt(position);
    return m_runs[run].first + static_cast<quint64>(position - m_starts[run]);
}

int TqzRecordOrder::positionOf(quint64 id) const
{
    rebuildIndex();
    const auto it = std::upper_bound(m_byId.begin(), m_byId.end(), id,
                                     [this](quint64 value, int run) { return value < m_runs[run].first; });
    if (it == m_byId.begin())
        return -1;
    const int run = *(it - 1);
    const Run& r = m_runs[run];
    if (id - r.first >= static_cast<quint64>(r.count))
        return -1;
    return m_starts[run] + static_cast<int>(id - r.first);
}

void TqzRecordOrder::append(quint64 id)
{
    ++m_count;
    if (!m_runs.empty() && m_runs.back().first + static_cast<quint64>(m_runs.back().count) == id) {
        ++m_runs.back().count; // the starts and the id order stay as they are
        return;
    }
    m_runs.push_back({id, 1});
    changed();
}

void TqzRecordOrder::insert(int position, quint64 id)
{
    if (position >= m_count) {
        append(id);
        return;
    }
    const int run = runAt(position);
    const int offset = position - m_starts[run];
    int at = run;
    if (offset > 0) {
        Run& split = m_runs[run];
        const Run tail{split.first + static_cast<quint64>(offset), split.count - offset};
        split.count = offset;
        m_runs.insert(m_runs.begin() + run + 1, tail);
        at = run + 1;
    }
    m_runs.insert(m_runs.begin() + at, Run{id, 1});
    ++m_count;
    changed();
    mergeAround(at);
}

void TqzRecordOrder::remove(int position)
{
    Q_ASSERT(position >= 0 && position < m_count);
    const int run = runAt(position);
    const int offset = position - m_starts[run];
    Run& r = m_runs[run];
    --m_count;
    changed();
    if (r.count == 1) {
        m_runs.erase(m_runs.begin() + run);
        if (run > 0)
            mergeAround(run - 1);
    } else if (offset == 0) {
        ++r.first;
        --r.count;
    } else if (offset == r.count - 1) {
        --r.count;
    } else {
        const Run tail{r.first + static_cast<quint64>(offset) + 1, r.count - offset - 1};
        r.count = offset;
        m_runs.insert(m_runs.begin() + run + 1, tail);
    }
}

void TqzRecordOrder::mergeAround(int run)
{
    auto joins = [this](int a) {
        return a >= 0 && a + 1 < static_cast<int>(m_runs.size()) &&
               m_runs[a].first + static_cast<quint64>(m_runs[a].count) == m_runs[a + 1].first;
    };
    if (joins(run)) {
        m_runs[run].count += m_runs[run + 1].count;
        m_runs.erase(m_runs.begin() + run + 1);
    }
    if (joins(run - 1)) {
        m_runs[run - 1].count += m_runs[run].count;
        m_runs.erase(m_runs.begin() + run);
    }
    changed();
}

void TqzRecordOrder::clear()
{
    m_runs.clear();
    m_count = 0;
    changed();
}
