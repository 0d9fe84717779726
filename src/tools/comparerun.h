#pragma once

// The object comparison over two object windows: reads both object lists, pairs them and
// compares the scripts the windows' script writers make, with the script options set for the
// comparison and put back however it ends.

#include "tools/compareobjects.h"

#include <functional>

class TfrmObject;

// One side of a comparison: an object window, the text of its connection entry and a schema
// name or "(全て)".
struct TqzCompareTarget
{
    TfrmObject* Window = nullptr;
    QString Connection;
    QString Schema;
};

// The script options a comparison changes (schema-name mode, indexes, data), saved when made
// and put back when destroyed: after a normal end, Escape and a failure alike.
class TqzScriptOptionGuard
{
public:
    TqzScriptOptionGuard();
    ~TqzScriptOptionGuard();
    TqzScriptOptionGuard(const TqzScriptOptionGuard&) = delete;
    TqzScriptOptionGuard& operator=(const TqzScriptOptionGuard&) = delete;

private:
    int m_owner;
    bool m_index;
    bool m_insert;
};

// The objects the statement lists (type, name, owner columns); escape is asked before each
// row, and a true answer gives no list.
std::optional<ColSelInf> LoadObjectList(TfrmObject& window, const QStringList& sql,
                                        const std::function<bool()>& escape);

// The script of an object as the window's writer makes it; no value when the writer wrote
// nothing or the type has none (JAVA CLASS and JAVA RESOURCE, which have no script, give an
// empty text).
std::optional<QString> CompareScriptOf(TfrmObject& window, int typeCode, const QString& owner,
                                       const QString& name);

// One comparison: both lists read (nothing changes when Escape stops it there), clearRows
// called, then the rows given to addRow as RunObjectComparison makes them. False when Escape
// stopped it; counts then says how far it got (while listing: every object listed so far is
// undecided). Database errors propagate; the script options are restored in every case.
bool CompareObjects(const TqzCompareTarget& target1, const TqzCompareTarget& target2,
                    const QSet<int>& chosenTypes, const CompareFilters& filters,
                    const std::function<bool()>& escape, const std::function<void()>& clearRows,
                    const std::function<void(const CompareRow&)>& addRow, CompareCounts* counts = nullptr);
