#include "monitor/indexadvicedb.h"

#include "common/qzdbquery.h"
#include "common/qzoption.h"
#include "common/qzsub.h"
#include "platform/db/qzquery.h"
#include "shell/objectwindow.h"
#include "sqlexec/rexplan.h"

namespace {

QStringList Column(TqzQuery* query)
{
    QStringList values;
    for (; !query->eof(); query->next())
        values << query->fields(0).asString();
    query->close();
    return values;
}

// The first text of the version's choice, as TfrmObject.VerStr gives it.
QString VerStr(const IObjectWindow& owner, int version, const QString& s1, const QString& s2)
{
    const int current = version < 1000000 ? owner.DBVer() : owner.DBVerEx();
    return current >= version ? s1 : s2;
}

} // namespace

TDbIndexDictionary::TDbIndexDictionary(IObjectWindow& owner)
    : m_owner(owner)
    , m_query(std::make_unique<TqzQuery>())
{
    m_query->setConnection(owner.dbsMain());
    m_query->setReadOnly(true);
}

TDbIndexDictionary::~TDbIndexDictionary() = default;

bool TDbIndexDictionary::IsTable(const QString& owner, const QString& table)
{
    TqzQuery* query = m_owner.OpenSQLWithParams(
        QStringLiteral("SELECT OBJECT_TYPE FROM ALL_OBJECTS WHERE OWNER = :OWNER AND OBJECT_NAME = :NAME AND "
                       "OBJECT_TYPE = 'TABLE'"),
        {owner, table});
    return Column(query).value(0) == QLatin1String("TABLE");
}

std::vector<IIndexDictionary::Index> TDbIndexDictionary::Indexes(const QString& owner, const QString& table)
{
    const QString x =
        VerStr(m_owner, 80000, QStringLiteral("I.INDEX_TYPE "), QStringLiteral("' ' INDEX_TYPE "));
    const QString y =
        VerStr(m_owner, 110000, QStringLiteral("I.VISIBILITY "), QStringLiteral("' ' VISIBILITY "));
    OpenDictionaryQuery(
        *m_query,
        QStringLiteral("SELECT I.OWNER, I.INDEX_NAME, I.UNIQUENESS, ") + x + QStringLiteral(", ") + y +
            QStringLiteral("FROM ALL_TABLES T, ALL_INDEXES I WHERE T.OWNER = :OWNER AND T.TABLE_NAME = "
                           ":TABLENAME AND I.TABLE_OWNER = T.OWNER AND I.TABLE_NAME = T.TABLE_NAME ORDER "
                           "BY I.INDEX_NAME"),
        {{"OWNER", owner}, {"TABLENAME", table}});
    std::vector<Index> indexes;
    std::vector<QString> types;
    for (; !m_query->eof(); m_query->next()) {
        Index index;
        index.Owner = m_query->fields(0).asString();
        index.Name = m_query->fields(1).asString();
        index.Uniqueness = m_query->fields(2).asString();
        index.Type = m_query->fields(3).asString();
        index.Visibility = m_query->fields(4).asString();
        indexes.push_back(index);
    }
    m_query->close();
    for (Index& index : indexes) {
        const QStringList names = Column(m_owner.OpenSQLWithParams(
            QStringLiteral(
                "SELECT COLUMN_NAME FROM ALL_IND_COLUMNS WHERE INDEX_OWNER = :OWNER AND INDEX_NAME = "
                ":NAME ORDER BY COLUMN_POSITION"),
            {index.Owner, index.Name}));
        const bool functionBased = index.Type.contains(QLatin1String("FUNCTION-BASED"));
        std::vector<TqzIndexColumn> columns;
        for (const QString& name : names) {
            TqzIndexColumn column{name, false, QString(), false};
            if (functionBased && name.contains(QLatin1String("SYS_NC"))) {
                TqzQuery* expression = m_owner.OpenSQLWithParams(
                    QStringLiteral(
                        "SELECT A.COLUMN_EXPRESSION, B.DESCEND FROM ALL_IND_EXPRESSIONS A, "
                        "ALL_IND_COLUMNS B WHERE A.INDEX_OWNER = :OWNER AND A.INDEX_NAME = :NAME AND "
                        "B.INDEX_OWNER = :OWNER AND B.INDEX_NAME = :NAME AND A.COLUMN_POSITION = "
                        "B.COLUMN_POSITION AND B.COLUMN_NAME = :COLUMN_NAME ORDER BY "
                        "A.COLUMN_POSITION"),
                    {index.Owner, index.Name, name});
                if (!expression->eof()) {
                    column.HasExpression = true;
                    column.Expression = ClientLongText(expression->fields(0));
                    column.Descending = expression->fields(1).asString() == QLatin1String("DESC");
                }
                expression->close();
            }
            columns.push_back(column);
        }
        index.ColumnText = IndexColumnText(functionBased, columns);
    }
    return indexes;
}

bool TDbIndexDictionary::HasColumn(const QString& owner, const QString& table, const QString& column)
{
    TqzQuery* query = m_owner.OpenSQLWithParams(
        QStringLiteral(
            "SELECT COLUMN_NAME FROM ALL_TAB_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME AND "
            "COLUMN_NAME = :COLUMN_NAME "),
        {owner, table, column});
    return !Column(query).isEmpty();
}

QString AdviserPlanTable()
{
    return AppOption.PlanTable;
}

QString AdviserPlanStatementId()
{
    return QuoteLiteral(AppOption.PlanTableID);
}

QString PlanTableUnusableMessage()
{
    return AdviserPlanTable() + QStringLiteral("を使用できません。\r\n") +
           QStringLiteral("添付のスクリプトを実行して PLAN_TABLE を新規作成するか、\r\n") +
           QStringLiteral("既存の PLAN_TABLE 名をオプション画面で設定してください。");
}

bool ExplainIntoPlanTable(IObjectWindow& owner, const QString& sqlText)
{
    // A name that is not a plain table name never reaches a statement.
    if (!IsTypedTableName(AdviserPlanTable()))
        return false;
    try {
        owner.ExecuteSQL(QStringLiteral("DELETE FROM ") + AdviserPlanTable() +
                         QStringLiteral(" WHERE STATEMENT_ID = ") + AdviserPlanStatementId());
    } catch (const std::exception&) {
        return false;
    }
    owner.ExecuteSQL(QStringLiteral("EXPLAIN PLAN SET STATEMENT_ID = ") + AdviserPlanStatementId() +
                     QStringLiteral(" INTO ") + AdviserPlanTable() + QStringLiteral(" FOR ") + sqlText);
    return true;
}

std::vector<std::pair<QString, QString>> PlanIndexes(IObjectWindow& owner)
{
    const QString id = AdviserPlanStatementId();
    TqzQuery* query = owner.OpenSQLWithParams(
        QStringLiteral("SELECT OBJECT_OWNER, OBJECT_NAME FROM ") + AdviserPlanTable() +
            QStringLiteral(" WHERE OPERATION = 'INDEX' START WITH ID = 0 AND STATEMENT_ID = ") + id +
            QStringLiteral(" CONNECT BY PRIOR ID = PARENT_ID AND STATEMENT_ID = ") + id +
            QStringLiteral(" ORDER BY ID, PARENT_ID, POSITION"),
        {});
    std::vector<std::pair<QString, QString>> indexes;
    for (; !query->eof(); query->next())
        indexes.emplace_back(query->fields(0).asString(), query->fields(1).asString());
    query->close();
    return indexes;
}

QString PlanCost(IObjectWindow& owner)
{
    const QString id = AdviserPlanStatementId();
    TqzQuery* query =
        owner.OpenSQLWithParams(QStringLiteral("SELECT MAX(COST) FROM ") + AdviserPlanTable() +
                                    QStringLiteral(" START WITH ID = 0 AND STATEMENT_ID = ") + id +
                                    QStringLiteral(" CONNECT BY PRIOR ID = PARENT_ID AND "
                                                   "STATEMENT_ID = ") +
                                    id,
                                {});
    return Column(query).value(0);
}

QString CostTestCreateSQL(const TCostTestRequest& request)
{
    return QStringLiteral("CREATE INDEX ") + QuoteIdentifier(request.IndexName) + QStringLiteral(" ON ") +
           request.Target + QLatin1Char('(') +
           QuoteDelimitedNames(request.ColumnText, QLatin1Char(','), QStringLiteral(",")) + QLatin1Char(')');
}

QString CostTestDropSQL(const QString& logonUser, const QString& indexName)
{
    return QStringLiteral("DROP INDEX ") + QuoteIdentifier(logonUser) + QLatin1Char('.') +
           QuoteIdentifier(indexName);
}

namespace {

// The cost of the statement explained between a savepoint and its rollback; the rollback
// runs on every way out.
bool CostInSavepoint(IObjectWindow& owner, const std::function<bool()>& explain, QString& cost)
{
    owner.ExecuteSQL(QStringLiteral("SAVEPOINT SV1"));
    try {
        const bool explained = explain();
        if (explained)
            cost = PlanCost(owner);
        owner.ExecuteSQL(QStringLiteral("ROLLBACK WORK TO SV1"));
        return explained;
    } catch (...) {
        try {
            owner.ExecuteSQL(QStringLiteral("ROLLBACK WORK TO SV1"));
        } catch (const std::exception&) {
            // The first error is the one the user needs to see.
        }
        throw;
    }
}

} // namespace

TCostTestResult RunCostTest(IObjectWindow& owner, const TCostTestRequest& request,
                            const std::function<bool()>& explain)
{
    TCostTestResult result;
    if (!CostInSavepoint(owner, explain, result.Before))
        return result;
    if (result.Before.isEmpty()) {
        result.Result = TCostTestResult::NoCostBefore;
        return result;
    }
    owner.ExecuteSQL(CostTestCreateSQL(request));
    // From here on the test index goes again whatever happens.
    const QString drop = CostTestDropSQL(owner.UserName(), request.IndexName);
    bool explained = false;
    try {
        explained = CostInSavepoint(owner, explain, result.After);
    } catch (...) {
        try {
            owner.ExecuteSQL(drop);
        } catch (const std::exception&) {
            // The first error is the one the user needs to see.
        }
        throw;
    }
    owner.ExecuteSQL(drop);
    if (!explained)
        result.Result = TCostTestResult::NotExplainedAfter;
    else
        result.Result = result.After.isEmpty() ? TCostTestResult::NoCostAfter : TCostTestResult::Done;
    return result;
}
