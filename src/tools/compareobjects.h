#pragma once

// The object comparison without its window: the object-list statement of one target, the
// pairing of two object lists, the removal of the owner's name from a script and the result
// of a pair. Producing a script and testing for Escape come in as functions, so the run over
// two connections and the run in a test share this one loop.

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The schema text that stands for every schema of a connection.
inline constexpr char16_t kCompareAllSchemas[] = u"(全て)";

// One listed object, as the list statement returns it.
struct RecSelInf
{
    QString strSchemaNm; // owner
    QString strObjNm;    // name
    QString strObjTyp;   // type name
};
using ColSelInf = QList<RecSelInf>;

// The 21 object types a comparison knows, in the order of the list statement's blocks.
QList<int> ComparableObjectTypes();

// The list statement of one target, one line per element: a block per chosen type (every type
// when none is chosen), "UNION ALL" between blocks, "ORDER BY 1, 2, 3" last. Each block
// selects type, name and owner; unless the schema is "(全て)" it is limited to that owner.
// dbaMode reads materialized view logs and database links from the DBA views.
QStringList CompareObjectListSQL(const QSet<int>& chosenTypes, const QString& schema, bool dbaMode);

// Two named schemas in different places (pairing by type and name, no owner in the scripts):
// neither schema is "(全て)", and the schemas differ or the connections do.
bool IsCompareSchemaMode(const QString& schema1, const QString& schema2, const QString& connection1,
                         const QString& connection2);

// Index in the list of the last element that pairs with the object (-1 when none): same type
// and name, and in owner mode the same owner too. Exact, case-sensitive comparisons.
int FindPairIndex(const RecSelInf& object, const ColSelInf& list, bool schemaMode);

// The script without the schema's name where it names the schema: a qualified prefix (the
// name and its ".") or the name as a token of its own. The name inside a longer word, a
// literal, a comment or a quoted name of other letters stays, and so does a name after "."
// (a member of something else).
QString RemoveSchemaName(const QString& schema, const QString& text);

// A name Oracle made up: SYS_C and digits (constraints and their indexes), SYS_LOB… and
// SYS_IL… (LOB segments and their indexes), SYS_NC… (hidden columns).
bool IsGeneratedName(const QString& name);

// The script with every generated name (bare or quoted, outside literals and comments) made
// one placeholder, so that two copies whose names Oracle chose differ in nothing else.
QString MaskGeneratedNames(const QString& text);

enum class CompareResult { Equal, Differ, Only1, Only2, NotComparable };

// "内容一致", "内容不一致", "比較先１にのみ存在", "比較先２にのみ存在", "比較不可".
QString CompareResultText(CompareResult result);

// The result of a pair from its two scripts (no value: the script could not be made). A
// failed script never compares as equal. Generated names are masked in both; INDEX and
// SEQUENCE compare the scripts so, every other type after the owner's name is taken out of each.
CompareResult ComparePairScripts(int typeCode, const QString& owner1, const std::optional<QString>& script1,
                                 const QString& owner2, const std::optional<QString>& script2);

// The display filters: which results are listed. A pair that could not be compared is always
// listed.
struct CompareFilters
{
    bool Equal = true;
    bool Differ = true;
    bool Only1 = true;
    bool Only2 = true;
};

// One row of the result list.
struct CompareRow
{
    int TypeCode = -1;
    QString Name;
    QString Schema;
    QString TypeName;
    CompareResult Result = CompareResult::Equal;

    bool operator==(const CompareRow&) const = default;
};

struct CompareRunInput
{
    ColSelInf List1;
    ColSelInf List2;
    QString Schema1; // schema texts of the two targets
    QString Schema2;
    bool SchemaMode = false;
    CompareFilters Filters;
};

// Makes the script of (target 1 or 2, type code, owner, name); no value when it fails.
using CompareScriptFunc = std::function<std::optional<QString>(int target, int typeCode, const QString& owner,
                                                               const QString& name)>;

// What a run did, one count per result (a pair or an object of one side): decided (listed or
// left out by a filter), pairs that could not be compared, and results Escape left undecided.
struct CompareCounts
{
    int Done = 0;
    int Failed = 0;
    int Unprocessed = 0;
    // A target whose list held no object at all (an empty schema or one it has no rights on).
    bool Empty1 = false;
    bool Empty2 = false;
};

// Pairs the two lists and adds a row for every pair and every object left over, in the order
// of the comparison (list 1 from its end, then list 2 from its end, then the objects of list 1
// left under a generated name paired with one of list 2 of the same type whose script is the
// same (an equal pair), then the objects only in target 1, then those only in target 2). escape is asked
// before each object; when it answers true the run stops and gives false, the rows added so far left as they
// are.
bool RunObjectComparison(CompareRunInput input, const CompareScriptFunc& script,
                         const std::function<bool()>& escape,
                         const std::function<void(const CompareRow&)>& addRow,
                         CompareCounts* counts = nullptr);
