#include "monitor/crudmatrix.h"

#include "common/qzsub.h"
#include "monitor/indexadvicedb.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzquery.h"
#include "shell/objectwindow.h"
#include "sqlexec/rexplan.h"

QString CrudTargetTable(const QString& sqlText, bool createTable)
{
    const QString upper = sqlText.toUpper();
    const QString key = createTable ? QStringLiteral("TABLE") : QStringLiteral("INTO");
    const qsizetype at = upper.indexOf(key);
    QString name = TrimWhiteSpace(at >= 0 ? upper.mid(at + key.size()) : QString());
    // A blank or parenthesis inside a quoted name belongs to the name.
    bool quoted = false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (quoted)
            continue;
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char(' ') ||
            c == QLatin1Char('(')) {
            name.truncate(i);
            break;
        }
    }
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name = TrimWhiteSpace(name.mid(dot + 1));
    if (name.startsWith(QLatin1Char('"'))) {
        const qsizetype close = name.indexOf(QLatin1Char('"'), 1);
        name = close >= 0 ? name.mid(1, close - 1) : name.mid(1);
    }
    return name;
}

TCrudClassifier::TCrudClassifier(const QString& owner, std::optional<QStringList> filter)
    : m_owner(owner)
    , m_filter(std::move(filter))
{
}

bool TCrudClassifier::Passes(const QString& table) const
{
    return !m_filter || m_filter->contains(table, Qt::CaseInsensitive);
}

std::optional<TCrudRow> TCrudClassifier::Classify(const TCrudPlanRow& row, const QString& sqlText)
{
    if (row.Level == 0) {
        m_lastChanged.clear();
        const bool insert = row.Operation == QLatin1String("INSERT STATEMENT");
        const bool create = row.Operation == QLatin1String("CREATE TABLE STATEMENT");
        if (!insert && !create)
            return std::nullopt;
        const QString table = CrudTargetTable(sqlText, create);
        if (!Passes(table))
            return std::nullopt;
        return TCrudRow{table, QStringLiteral("*"), {}, {}, {}, sqlText};
    }
    if (row.ObjectOwner != m_owner || row.ObjectName.isEmpty() || !Passes(row.ObjectName))
        return std::nullopt;
    if (row.Operation == QLatin1String("TABLE ACCESS") || row.Operation == QLatin1String("VIEW")) {
        // The scan of the table that the statement changes is part of the change.
        if (row.ObjectName == m_lastChanged)
            return std::nullopt;
        const QString read = row.Options == QLatin1String("FULL") ? QStringLiteral("F") : QStringLiteral("*");
        return TCrudRow{row.ObjectName, {}, read, {}, {}, sqlText};
    }
    const bool update = row.Operation == QLatin1String("UPDATE");
    if (!update && row.Operation != QLatin1String("DELETE"))
        return std::nullopt;
    m_lastChanged = row.ObjectName;
    return update ? TCrudRow{row.ObjectName, {}, {}, QStringLiteral("*"), {}, sqlText}
                  : TCrudRow{row.ObjectName, {}, {}, {}, QStringLiteral("*"), sqlText};
}

bool AddCrudRowsOfStatement(IObjectWindow& owner, const QString& sqlText, TCrudClassifier& classifier,
                            std::vector<TCrudRow>& rows)
{
    const QString planTable = AdviserPlanTable();
    const QString id = AdviserPlanStatementId();
    owner.ExecuteSQL(QStringLiteral("SAVEPOINT SV1"));
    struct Rollback
    {
        IObjectWindow& Owner;
        ~Rollback()
        {
            try {
                Owner.ExecuteSQL(QStringLiteral("ROLLBACK WORK TO SV1"));
            } catch (const std::exception&) {
                // Nothing was kept of the explain; the next statement sets the savepoint anew.
            }
        }
    } rollback{owner};
    if (!IsTypedTableName(planTable))
        return false;
    try {
        owner.ExecuteSQL(QStringLiteral("DELETE FROM ") + planTable +
                         QStringLiteral(" WHERE STATEMENT_ID = ") + id);
    } catch (const std::exception&) {
        return false;
    }
    try {
        owner.ExecuteSQL(QStringLiteral("EXPLAIN PLAN SET STATEMENT_ID = ") + id + QStringLiteral(" INTO ") +
                         planTable + QStringLiteral(" FOR ") + sqlText);
        const QString costColumns =
            owner.DBVer() >= 70300 ? QStringLiteral("COST, BYTES, ") : QStringLiteral("' ', ' ', ");
        TqzQuery* query = owner.OpenSQLWithParams(
            QStringLiteral("SELECT LEVEL - 1, OPERATION, OPTIONS, OBJECT_OWNER, OBJECT_NAME, ") +
                costColumns + QStringLiteral("OPTIMIZER FROM ") + planTable +
                QStringLiteral(" START WITH ID = 0 AND STATEMENT_ID = ") + id +
                QStringLiteral(" CONNECT BY PRIOR ID = PARENT_ID AND STATEMENT_ID = ") + id +
                QStringLiteral(" ORDER BY ID, PARENT_ID, POSITION"),
            {});
        std::vector<TCrudPlanRow> plan;
        for (; !query->eof(); query->next())
            plan.push_back({static_cast<int>(query->fields(0).asString().toInt()),
                            query->fields(1).asString(), query->fields(2).asString(),
                            query->fields(3).asString(), query->fields(4).asString()});
        query->close();
        for (const TCrudPlanRow& row : plan)
            if (std::optional<TCrudRow> made = classifier.Classify(row, sqlText))
                rows.push_back(*made);
    } catch (const EDatabaseError&) {
        // A statement that cannot be explained (DDL, a missing object, damaged text) is passed over.
    }
    return true;
}
