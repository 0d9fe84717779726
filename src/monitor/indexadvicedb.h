#pragma once

// The index adviser's work on the database: the dictionary it reads, the plan rows it writes
// and reads back, and the cost test that creates one proposed index for a moment.

#include "monitor/indexadvice.h"

#include <functional>
#include <memory>

class IObjectWindow;
class TqzQuery;

// The dictionary of the connection's main session.
class TDbIndexDictionary : public IIndexDictionary
{
public:
    explicit TDbIndexDictionary(IObjectWindow& owner);
    ~TDbIndexDictionary() override;

    bool IsTable(const QString& owner, const QString& table) override;
    std::vector<Index> Indexes(const QString& owner, const QString& table) override;
    bool HasColumn(const QString& owner, const QString& table, const QString& column) override;

private:
    IObjectWindow& m_owner;
    std::unique_ptr<TqzQuery> m_query;
};

// The plan table option as it goes into SQL, and the statement id as a literal.
QString AdviserPlanTable();
QString AdviserPlanStatementId();

// Removes the earlier rows of the statement id and explains the text into the plan table.
// False, with nothing explained, when the plan table is not usable (a name that is not a plain
// table name, or the DELETE failed); an EXPLAIN error passes on.
bool ExplainIntoPlanTable(IObjectWindow& owner, const QString& sqlText);
// The message for an unusable plan table.
QString PlanTableUnusableMessage();

// The (owner, name) of the INDEX steps of the explained plan, in plan order.
std::vector<std::pair<QString, QString>> PlanIndexes(IObjectWindow& owner);
// The highest cost of the explained plan as text; empty when there is none.
QString PlanCost(IObjectWindow& owner);

// One proposal of the tree: its name, its table as SQL names it and its column text.
struct TCostTestRequest
{
    QString IndexName;
    QString Target;
    QString ColumnText;
};

struct TCostTestResult
{
    enum Outcome {
        NotExplained, // the plan before could not be made (the explain step said why)
        NoCostBefore,
        NotExplainedAfter, // the plan after the index was created could not be made
        NoCostAfter,
        Done
    };
    Outcome Result = NotExplained;
    QString Before;
    QString After;
};

// The statements of the cost test, each on the owner's main session; `explain` explains the
// statement (false when it could not). The test index is dropped on every way out once it
// was created, also when a statement after it fails; a failing CREATE INDEX or DROP INDEX
// passes its error on.
QString CostTestCreateSQL(const TCostTestRequest& request);
QString CostTestDropSQL(const QString& logonUser, const QString& indexName);
TCostTestResult RunCostTest(IObjectWindow& owner, const TCostTestRequest& request,
                            const std::function<bool()>& explain);
