#include "tools/comparerun.h"

#include "browser/fobject.h"
#include "browser/objectscripttext.h"
#include "browser/qzobjectsession.h"
#include "common/qzobjtype.h"
#include "common/qzoption.h"
#include "platform/db/qzquery.h"

TqzScriptOptionGuard::TqzScriptOptionGuard()
    : m_owner(ScriptOption.Owner)
    , m_index(ScriptOption.Index)
    , m_insert(ScriptOption.Insert)
{
}

TqzScriptOptionGuard::~TqzScriptOptionGuard()
{
    ScriptOption.Owner = m_owner;
    ScriptOption.Index = m_index;
    ScriptOption.Insert = m_insert;
}

std::optional<ColSelInf> LoadObjectList(TfrmObject& window, const QStringList& sql,
                                        const std::function<bool()>& escape)
{
    TqzQuery query;
    query.setConnection(window.Session().dbsMain);
    query.setSQL(sql.join(QLatin1Char('\n')));
    query.open();
    ColSelInf list;
    while (!query.eof()) {
        if (escape())
            return std::nullopt;
        list.append({query.fields(2).asString(), query.fields(1).asString(), query.fields(0).asString()});
        query.next();
    }
    query.close();
    return list;
}

std::optional<QString> CompareScriptOf(TfrmObject& window, int typeCode, const QString& owner,
                                       const QString& name)
{
    if (!HasScriptWriter(typeCode)) {
        if (typeCode == otJavaClass || typeCode == otJavaResource)
            return QString(); // no script of their own: equal when both are there
        return std::nullopt;
    }
    bool written = false;
    const QString text = OutputScriptText(window, typeCode, owner, name, QString(), QString(), &written);
    if (!written)
        return std::nullopt;
    return text;
}

bool CompareObjects(const TqzCompareTarget& target1, const TqzCompareTarget& target2,
                    const QSet<int>& chosenTypes, const CompareFilters& filters,
                    const std::function<bool()>& escape, const std::function<void()>& clearRows,
                    const std::function<void(const CompareRow&)>& addRow, CompareCounts* counts)
{
    TqzScriptOptionGuard guard;
    // Each window writes its scripts as one batch.
    const TqzScriptBatch batch1(*target1.Window);
    const TqzScriptBatch batch2(*target2.Window);
    if (counts)
        *counts = CompareCounts();
    // Each question while listing stands for one object reached.
    int listed = 0;
    const auto listing = [&] {
        ++listed;
        return escape();
    };
    const auto stopped = [&] {
        if (counts)
            counts->Unprocessed = listed;
        return false;
    };
    const std::optional<ColSelInf> list1 =
        LoadObjectList(*target1.Window,
                       CompareObjectListSQL(chosenTypes, target1.Schema, target1.Window->DBAMODE()), listing);
    if (!list1)
        return stopped();
    const std::optional<ColSelInf> list2 =
        LoadObjectList(*target2.Window,
                       CompareObjectListSQL(chosenTypes, target2.Schema, target2.Window->DBAMODE()), listing);
    if (!list2)
        return stopped();

    CompareRunInput input;
    input.List1 = *list1;
    input.List2 = *list2;
    input.Schema1 = target1.Schema;
    input.Schema2 = target2.Schema;
    input.SchemaMode =
        IsCompareSchemaMode(target1.Schema, target2.Schema, target1.Connection, target2.Connection);
    input.Filters = filters;
    if (input.SchemaMode)
        ScriptOption.Owner = 2; // no schema name of the object itself
    ScriptOption.Index = false;
    ScriptOption.Insert = false;
    clearRows();

    const CompareScriptFunc script = [&](int target, int code, const QString& owner, const QString& name) {
        return CompareScriptOf(target == 1 ? *target1.Window : *target2.Window, code, owner, name);
    };
    const bool finished = RunObjectComparison(std::move(input), script, escape, addRow, counts);
    if (counts) {
        counts->Empty1 = list1->isEmpty();
        counts->Empty2 = list2->isEmpty();
    }
    return finished;
}
