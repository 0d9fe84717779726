#include "platform/db/sample/commands/sampletemporarytables.h"

#include "platform/db/sample/sampledatabase.h"
#include "platform/db/sample/samplesession.h"

#include <QRegularExpression>

#include <sqlite3.h>

namespace sample {

namespace {

// A statement of the main schema made for the TEMP schema: CREATE TABLE and CREATE TRIGGER
// take TEMP, an index is named in the TEMP schema (it must live beside its table).
QString temporaryCopy(const QString& type, const QString& name, const QString& sql)
{
    static const QRegularExpression head(QStringLiteral(R"(^CREATE\s+(UNIQUE\s+)?(TABLE|INDEX|TRIGGER)\s+)"
                                                        R"((IF\s+NOT\s+EXISTS\s+)?)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = head.match(sql);
    if (!m.hasMatch())
        return QString();
    QString rest = sql.mid(m.capturedEnd());
    if (type == QLatin1String("index")) {
        // The name as written comes first: replace it by the TEMP schema's.
        const QString quoted = SqliteQuote(name);
        if (!rest.startsWith(quoted))
            return QString();
        rest = QStringLiteral("temp.") + rest;
        return QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2").arg(m.captured(1), rest);
    }
    return QStringLiteral("CREATE TEMP %1 IF NOT EXISTS %2").arg(m.captured(2).toUpper(), rest);
}

} // namespace

void PrepareTemporaryTables(SampleSession& session, const std::vector<qint64>& tableIds)
{
    sqlite3* db = session.connection();
    for (qint64 id : tableIds) {
        // The table first, then what hangs on it.
        sqlite3_stmt* stmt = nullptr;
        const char* find =
            "SELECT type, name, sql FROM main.sqlite_master WHERE tbl_name = ?1 AND sql IS NOT NULL "
            "ORDER BY type <> 'table', type";
        if (sqlite3_prepare_v2(db, find, -1, &stmt, nullptr) != SQLITE_OK)
            continue;
        const QByteArray table = QStringLiteral("O%1").arg(id).toUtf8();
        sqlite3_bind_text(stmt, 1, table.constData(), table.size(), SQLITE_TRANSIENT);
        QStringList statements;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const auto text = [&](int i) {
                return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)));
            };
            const QString copy = temporaryCopy(text(0), text(1), text(2));
            if (!copy.isEmpty())
                statements << copy;
        }
        sqlite3_finalize(stmt);
        for (const QString& sql : statements)
            ExecSqlite(db, sql);
        sqlite3_stmt* duration = nullptr;
        sqlite3_prepare_v2(db, "SELECT DURATION FROM \"SYS$TEMPTAB\" WHERE OBJ_ID = ?", -1, &duration,
                           nullptr);
        sqlite3_bind_int64(duration, 1, id);
        if (sqlite3_step(duration) == SQLITE_ROW &&
            QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(duration, 0))) == "SYS$TRANSACTION")
            session.commandState().transactionTemporaryTables.insert(id);
        sqlite3_finalize(duration);
    }
}

void ClearTransactionTemporaryTables(SampleSession& session)
{
    for (qint64 id : session.commandState().transactionTemporaryTables) {
        // The copy may be gone with a rollback of the transaction that made it.
        const QByteArray sql =
            QStringLiteral("DELETE FROM temp.%1").arg(SqliteQuote(QStringLiteral("O%1").arg(id))).toUtf8();
        sqlite3_exec(session.connection(), sql.constData(), nullptr, nullptr, nullptr);
    }
}

void DropTemporaryTableCopy(SampleSession& session, qint64 tableId)
{
    session.commandState().transactionTemporaryTables.remove(tableId);
    ExecSqlite(
        session.connection(),
        QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(SqliteQuote(QStringLiteral("O%1").arg(tableId))));
}

} // namespace sample
