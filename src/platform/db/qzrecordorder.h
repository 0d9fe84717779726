#pragma once

#include <QtGlobal>

#include <vector>

// The order of a data set's records as runs of record ids, so a result of any size costs
// memory by its edits, not by its records. Fetched records have the ids 0, 1, 2 ... in fetch
// order and arrive at the end, each extending the last run; an insertion or a deletion splits
// a run. Positions and ids map both ways by bisection over the runs.
class TqzRecordOrder
{
public:
    int count() const { return m_count; }
    quint64 idAt(int position) const; // 0 <= position < count()
    int positionOf(quint64 id) const; // -1 when the id is not (or no longer) in the order

    void append(quint64 id);
    void insert(int position, quint64 id); // position == count() appends
    void remove(int position);
    void clear();

    int runCount() const { return static_cast<int>(m_runs.size()); }

private:
    struct Run
    {
        quint64 first = 0;
        int count = 0;
    };
    int runAt(int position) const; // index of the run holding a position
    void changed() { m_indexValid = false; }
    void rebuildIndex() const;
    void mergeAround(int run);

    std::vector<Run> m_runs;
    int m_count = 0;
    // Rebuilt after a change, on the next lookup: each run's first position, and the runs
    // sorted by their first id.
    mutable bool m_indexValid = true;
    mutable std::vector<int> m_starts;
    mutable std::vector<int> m_byId;
};
