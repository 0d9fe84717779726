#include "platform/db/qzrecordwriter.h"

#include "platform/db/qzconnection.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzquery.h"

TqzRecordWriter::TqzRecordWriter(TqzConnection* connection, const QString& table,
                                 std::vector<const TqzField*> fields)
    : m_connection(connection)
    , m_table(table)
    , m_fields(std::move(fields))
{
}

QString TqzRecordWriter::quotedName(const QString& name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

int TqzRecordWriter::rowIdColumn() const
{
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i]->oracleType() == qzdb::OraType::RowId)
            return static_cast<int>(i);
    return -1;
}

bool TqzRecordWriter::comparable(const TqzField* field) const
{
    const qzdb::OraType type = field->oracleType();
    return !qzdb::isLobType(type) && type != qzdb::OraType::Long && type != qzdb::OraType::LongRaw &&
           type != qzdb::OraType::RowId;
}

QString TqzRecordWriter::whereClause(const std::vector<QVariant>& values, Statement& statement) const
{
    const int rowId = rowIdColumn();
    if (rowId >= 0) {
        statement.binds.emplace_back(QStringLiteral("QZ_K0"), m_fields[rowId]);
        statement.values.push_back(values[rowId]);
        return QStringLiteral(" WHERE ROWID = :QZ_K0");
    }
    QStringList terms;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const TqzField* field = m_fields[i];
        if (!comparable(field))
            continue;
        const QString column = quotedName(field->fieldName());
        if (!values[i].isValid() || values[i].isNull()) {
            terms << column + QStringLiteral(" IS NULL");
            continue;
        }
        const QString name = QStringLiteral("QZ_K%1").arg(i);
        terms << column + QStringLiteral(" = :") + name;
        statement.binds.emplace_back(name, field);
        statement.values.push_back(values[i]);
    }
    if (terms.isEmpty())
        throw EDatabaseError(0, QStringLiteral("The record has no column to find it by."),
                             EDatabaseError::Kind::Layer);
    return QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
}

namespace {

// Character values go in the column's own character set: a national bind for a VARCHAR2
// column would make the server convert the column, and an index on it could not be used.
TFieldType bindTypeOf(const TqzField* field)
{
    const qzdb::OraType type = field->oracleType();
    if (qzdb::isCharacterType(type) || type == qzdb::OraType::RowId)
        return qzdb::isNationalType(type) ? TFieldType::ftWideString : TFieldType::ftString;
    return field->dataType();
}

} // namespace

qint64 TqzRecordWriter::run(const Statement& statement, QVariant* returnedRowId)
{
    TqzQuery query;
    query.setConnection(m_connection);
    query.setParamCreate(false);
    query.setSQL(statement.sql);
    for (size_t i = 0; i < statement.binds.size(); ++i) {
        TqzParam& param = query.params().add(statement.binds[i].first);
        param.setDataType(bindTypeOf(statement.binds[i].second));
        param.setValue(statement.values[i]);
    }
    if (returnedRowId) {
        TqzParam& param = query.params().add(QStringLiteral("QZ_ROWID"));
        param.setDataType(TFieldType::ftString);
        param.setParamType(TParamType::ptOutput);
        param.setSize(64);
    }
    query.execSQL();
    if (returnedRowId)
        *returnedRowId = query.paramByName(QStringLiteral("QZ_ROWID")).value();
    return query.rowsAffected();
}

QVariant TqzRecordWriter::insert(const std::vector<QVariant>& values, const std::vector<bool>& assigned)
{
    Statement statement;
    QStringList columns, markers;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (!assigned[i] || m_fields[i]->oracleType() == qzdb::OraType::RowId)
            continue;
        const QString name = QStringLiteral("QZ_V%1").arg(i);
        columns << quotedName(m_fields[i]->fieldName());
        markers << QLatin1Char(':') + name;
        statement.binds.emplace_back(name, m_fields[i]);
        statement.values.push_back(values[i]);
    }
    if (columns.isEmpty()) {
        // A record left empty still becomes a row; the first writable column says so.
        for (const TqzField* field : m_fields)
            if (field->oracleType() != qzdb::OraType::RowId) {
                columns << quotedName(field->fieldName());
                markers << QStringLiteral("NULL");
                break;
            }
    }
    statement.sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(m_table, columns.join(QStringLiteral(", ")), markers.join(QStringLiteral(", ")));
    if (rowIdColumn() < 0) {
        run(statement);
        return QVariant();
    }
    statement.sql += QStringLiteral(" RETURNING ROWID INTO :QZ_ROWID");
    QVariant rowId;
    run(statement, &rowId);
    return rowId;
}

void TqzRecordWriter::update(const std::vector<QVariant>& oldValues, const std::vector<QVariant>& newValues)
{
    Statement statement;
    QStringList sets;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i]->oracleType() == qzdb::OraType::RowId)
            continue;
        if (oldValues[i] == newValues[i] && oldValues[i].isNull() == newValues[i].isNull())
            continue;
        const QString name = QStringLiteral("QZ_V%1").arg(i);
        sets << quotedName(m_fields[i]->fieldName()) + QStringLiteral(" = :") + name;
        statement.binds.emplace_back(name, m_fields[i]);
        statement.values.push_back(newValues[i]);
    }
    if (sets.isEmpty())
        return;
    statement.sql = QStringLiteral("UPDATE %1 SET %2").arg(m_table, sets.join(QStringLiteral(", ")));
    statement.sql += whereClause(oldValues, statement);
    if (run(statement) == 0)
        throw EDatabaseError(0,
                             QStringLiteral("The record to update was not found: another user changed or "
                                            "deleted it."),
                             EDatabaseError::Kind::Layer);
}

void TqzRecordWriter::remove(const std::vector<QVariant>& values)
{
    Statement statement;
    statement.sql = QStringLiteral("DELETE FROM %1").arg(m_table);
    statement.sql += whereClause(values, statement);
    if (run(statement) == 0)
        throw EDatabaseError(0,
                             QStringLiteral("The record to delete was not found: another user changed or "
                                            "deleted it."),
                             EDatabaseError::Kind::Layer);
}
