#include "platform/db/qzrecordwriter.h"

#include "platform/db/qzconnection.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzquery.h"

#include <algorithm>

TqzRecordWriter::TqzRecordWriter(TqzConnection* connection, const QString& table,
                                 std::vector<const TqzField*> fields, QStringList keyColumns)
    : m_connection(connection)
    , m_table(table)
    , m_fields(std::move(fields))
    , m_keyColumns(std::move(keyColumns))
{
}

namespace {

// The parts of a dotted SQL name as the dictionary holds them: a quoted part as written
// (doubled quotes made single), a plain one in upper case.
QStringList NameParts(const QString& text)
{
    QStringList parts;
    QString part;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                part += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                part += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u'.') {
            parts << part;
            part.clear();
        } else if (!c.isSpace()) {
            part += c.toUpper();
        }
    }
    parts << part;
    return parts;
}

} // namespace

QStringList TqzRecordWriter::primaryKeyColumns(TqzConnection* connection, const QString& table)
{
    const QStringList parts = NameParts(table);
    if (!connection || parts.size() > 2 || parts.last().isEmpty())
        return {};
    QStringList columns;
    try {
        TqzQuery query;
        query.setConnection(connection);
        query.setSQL(QStringLiteral("SELECT C.COLUMN_NAME FROM ALL_CONSTRAINTS K, ALL_CONS_COLUMNS C "
                                    "WHERE K.OWNER = %1 AND K.TABLE_NAME = :T AND K.CONSTRAINT_TYPE = 'P' "
                                    "AND C.OWNER = K.OWNER AND C.CONSTRAINT_NAME = K.CONSTRAINT_NAME "
                                    "ORDER BY C.POSITION")
                         .arg(parts.size() == 2 ? QStringLiteral(":O") : QStringLiteral("USER")));
        if (parts.size() == 2)
            query.paramByName(QStringLiteral("O")).setAsWideString(parts.first());
        query.paramByName(QStringLiteral("T")).setAsWideString(parts.last());
        query.open();
        for (; !query.eof(); query.next())
            columns << query.fields(0).asString();
    } catch (const EDatabaseError&) {
        return {}; // every comparable column finds the row then
    }
    return columns;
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

QString TqzRecordWriter::whereClause(const std::vector<QVariant>& values, Statement& statement,
                                     const QString& tag) const
{
    const QString prefix = QStringLiteral("QZ_") + tag;
    QStringList terms;
    const int rowId = rowIdColumn();
    if (rowId >= 0) {
        terms << QStringLiteral("ROWID = :") + prefix + QLatin1Char('R');
        statement.binds.emplace_back(prefix + QLatin1Char('R'), m_fields[rowId]);
        statement.values.push_back(values[rowId]);
    }
    std::vector<size_t> compared = keyPositions();
    if (compared.empty())
        for (size_t i = 0; i < m_fields.size(); ++i)
            if (comparable(m_fields[i]))
                compared.push_back(i);
    for (const size_t i : compared) {
        const TqzField* field = m_fields[i];
        const QString column = quotedName(field->fieldName());
        if (!values[i].isValid() || values[i].isNull()) {
            terms << column + QStringLiteral(" IS NULL");
            continue;
        }
        const QString name = prefix + QString::number(i);
        terms << column + QStringLiteral(" = :") + name;
        statement.binds.emplace_back(name, field);
        statement.values.push_back(values[i]);
    }
    if (terms.isEmpty())
        throw EDatabaseError(0, QStringLiteral("The record has no column to find it by."),
                             EDatabaseError::Kind::Layer);
    return terms.join(QStringLiteral(" AND "));
}

std::vector<size_t> TqzRecordWriter::keyPositions() const
{
    std::vector<size_t> positions;
    for (const QString& key : m_keyColumns) {
        const auto found = std::find_if(m_fields.begin(), m_fields.end(), [&](const TqzField* field) {
            return field->fieldName() == key && comparable(field);
        });
        if (found == m_fields.end())
            return {};
        positions.push_back(static_cast<size_t>(found - m_fields.begin()));
    }
    return positions;
}

void TqzRecordWriter::runOnOneRow(Statement& statement, const std::vector<QVariant>& oldValues,
                                  const QString& action)
{
    statement.sql += QStringLiteral(" WHERE ") + whereClause(oldValues, statement, QStringLiteral("K"));
    // A ROWID or the whole key finds one row at most. Otherwise identical rows cannot be
    // told apart: the statement then reaches a row only when its condition finds exactly one.
    const bool unique = rowIdColumn() >= 0 || !keyPositions().empty();
    if (!unique)
        statement.sql += QStringLiteral(" AND (SELECT COUNT(*) FROM %1 WHERE %2) = 1")
                             .arg(m_table, whereClause(oldValues, statement, QStringLiteral("C")));
    if (run(statement) != 0)
        return;
    if (!unique) {
        Statement count;
        count.sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ").arg(m_table) +
                    whereClause(oldValues, count, QStringLiteral("K"));
        TqzQuery query;
        query.setConnection(m_connection);
        query.setParamCreate(false);
        query.setSQL(count.sql);
        bindAll(query, count);
        query.open();
        const qint64 rows = query.fields(0).asInteger();
        query.close();
        if (rows > 1)
            throw EDatabaseError(
                0,
                QStringLiteral("%1するレコードと同じ値の行が表に他に %2 行あるため、行を特定できません。"
                               "何も変更していません。")
                    .arg(action)
                    .arg(rows - 1),
                EDatabaseError::Kind::Layer);
    }
    throw EDatabaseError(
        0,
        QStringLiteral("%1するレコードが見つかりません。他のユーザーが変更または削除した可能性があります。")
            .arg(action),
        EDatabaseError::Kind::Layer);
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

void TqzRecordWriter::bindAll(TqzQuery& query, const Statement& statement)
{
    for (size_t i = 0; i < statement.binds.size(); ++i) {
        TqzParam& param = query.params().add(statement.binds[i].first);
        param.setDataType(bindTypeOf(statement.binds[i].second));
        param.setValue(statement.values[i]);
    }
}

qint64 TqzRecordWriter::run(const Statement& statement, QVariant* returnedRowId)
{
    TqzQuery query;
    query.setConnection(m_connection);
    query.setParamCreate(false);
    query.setSQL(statement.sql);
    bindAll(query, statement);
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
    runOnOneRow(statement, oldValues, QStringLiteral("更新"));
}

void TqzRecordWriter::remove(const std::vector<QVariant>& values)
{
    Statement statement;
    statement.sql = QStringLiteral("DELETE FROM %1").arg(m_table);
    runOnOneRow(statement, values, QStringLiteral("削除"));
}
