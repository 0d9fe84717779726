#include "transfer/datagenloader.h"

#include "common/qzdbquery.h"
#include "common/qzsub.h"
#include "platform/db/qzquery.h"

namespace {

const QString kConstraintHead =
    QStringLiteral("SELECT CONSTRAINT_NAME, CONSTRAINT_TYPE, SEARCH_CONDITION, R_OWNER, "
                   "R_CONSTRAINT_NAME, DELETE_RULE, STATUS FROM ALL_CONSTRAINTS ");
const QString kKeyColumns =
    QStringLiteral("SELECT COLUMN_NAME FROM ALL_CONS_COLUMNS WHERE OWNER = :OWNER AND "
                   "TABLE_NAME = :NAME AND CONSTRAINT_NAME = :CONST ORDER BY POSITION");
const QString kReferenced =
    QStringLiteral("SELECT OWNER, TABLE_NAME, COLUMN_NAME FROM ALL_CONS_COLUMNS WHERE "
                   "OWNER = :OWNER AND CONSTRAINT_NAME = :NAME ORDER BY POSITION");

QStringList KeyColumns(TqzQuery& query, const QString& schema, const QString& table,
                       const QString& constraint)
{
    OpenDictionaryQuery(query, kKeyColumns, {{"OWNER", schema}, {"NAME", table}, {"CONST", constraint}});
    QStringList columns;
    for (; !query.eof(); query.next())
        columns << query.fields(0).asString();
    query.close();
    return columns;
}

} // namespace

QString DataGenColumnQuery(int dbVer)
{
    return QStringLiteral("SELECT A.COLUMN_NAME, A.DATA_TYPE, ") +
           (dbVer >= 80000 ? QStringLiteral("A.DATA_TYPE_OWNER, ")
                           : QStringLiteral("' ' DATA_TYPE_OWNER, ")) +
           QStringLiteral("A.DATA_LENGTH, A.DATA_PRECISION, A.DATA_SCALE, ") +
           QStringLiteral("DECODE(A.NULLABLE, 'Y', ' ', '1'), A.DATA_DEFAULT, B.COMMENTS, ") +
           (dbVer >= 90000 ? QStringLiteral("A.CHAR_LENGTH, ") : QStringLiteral("A.DATA_LENGTH, ")) +
           (dbVer >= 90000 ? QStringLiteral("A.CHAR_USED, ") : QStringLiteral("'B' CHAR_USED, ")) +
           (dbVer >= 110000 ? QStringLiteral("A.VIRTUAL_COLUMN ") : QStringLiteral("'NO' VIRTUAL_COLUMN ")) +
           QStringLiteral("FROM ") +
           (dbVer >= 110000 ? QStringLiteral("ALL_TAB_COLS A, ") : QStringLiteral("ALL_TAB_COLUMNS A, ")) +
           QStringLiteral("ALL_COL_COMMENTS B ") +
           QStringLiteral("WHERE A.OWNER = :OWNER AND A.TABLE_NAME = :TABLENAME AND A.OWNER = B.OWNER AND "
                          "A.TABLE_NAME = B.TABLE_NAME AND A.COLUMN_NAME = B.COLUMN_NAME ") +
           (dbVer >= 110000 ? QStringLiteral("AND A.HIDDEN_COLUMN = 'NO' ") : QString()) +
           QStringLiteral("ORDER BY A.COLUMN_ID");
}

QList<TDataGenColumnRow> LoadDataGenColumns(TqzQuery& query, int dbVer, const QString& schema,
                                            const QString& table, const QString& semantics)
{
    OpenDictionaryQuery(query, DataGenColumnQuery(dbVer), {{"OWNER", schema}, {"TABLENAME", table}});
    QList<TDataGenColumnRow> rows;
    for (; !query.eof(); query.next()) {
        TDataGenColumnRow row;
        TDataGenColumn& c = row.Column;
        c.ColumnName = query.fields(0).asString();
        c.DataType = query.fields(1).asString();
        const QVariant dataLength = query.fields(3).value();
        const QVariant precision = query.fields(4).value();
        const QVariant scale = query.fields(5).value();
        const QVariant charLength = query.fields(9).value();
        const QString charUsed = query.fields(10).asString();
        const bool isVirtual = query.fields(11).asString() == QLatin1String("YES");
        const QString type = c.DataType;
        if (type == QLatin1String("CHAR") || type == QLatin1String("VARCHAR2") ||
            type == QLatin1String("NCHAR") || type == QLatin1String("NVARCHAR2")) {
            c.Length = charLength.toInt();
            c.CharUsed = charUsed == QLatin1String("C");
        } else if (type == QLatin1String("FLOAT") || type == QLatin1String("NUMBER") ||
                   type == QLatin1String("RAW")) {
            if (!precision.isNull()) {
                c.Length = precision.toInt();
                c.Scale = scale.isNull() ? 0 : scale.toInt();
            } else if (type == QLatin1String("RAW")) {
                c.Length = dataLength.toInt();
            }
        } else {
            c.Length = dataLength.toInt();
        }
        c.NotNull = query.fields(6).asString() == QLatin1String("1");
        c.DataDefault = query.fields(7).asString();
        if (isVirtual) {
            c.DataType = QStringLiteral("VIRTUAL");
            row.TypeText = c.DataType;
        } else {
            const QString size =
                FormatColumnSize(type, dataLength, precision, scale, charLength, charUsed, semantics);
            row.TypeText = size.isEmpty() ? type : type + QLatin1Char('(') + size + QLatin1Char(')');
        }
        rows << row;
    }
    query.close();
    return rows;
}

TDataGenKeys LoadDataGenKeys(TqzQuery& query, int dbVer, const QString& schema, const QString& table,
                             bool& parentMode, QString& parentOwner, QString& parentTable)
{
    struct Constraint
    {
        QString Name, Type, ROwner, RName;
    };
    QList<Constraint> constraints;
    if (dbVer >= 120100) {
        query.close();
        query.setParamCreate(false);
        query.setSQL(kConstraintHead + QStringLiteral("WHERE OWNER = ") + QuoteLiteral(schema) +
                     QStringLiteral(" AND TABLE_NAME = ") + QuoteLiteral(table) + QStringLiteral(" ") +
                     QStringLiteral("ORDER BY CONSTRAINT_NAME"));
        query.open();
    } else {
        OpenDictionaryQuery(
            query,
            kConstraintHead +
                QStringLiteral("WHERE OWNER = :OWNER AND TABLE_NAME = :TABLENAME ORDER BY CONSTRAINT_NAME"),
            {{"OWNER", schema}, {"TABLENAME", table}});
    }
    for (; !query.eof(); query.next())
        constraints << Constraint{query.fields(0).asString(), query.fields(1).asString(),
                                  query.fields(3).asString(), query.fields(4).asString()};
    query.close();
    query.setParamCreate(true);
    TDataGenKeys keys;
    for (const Constraint& k : constraints) {
        if (k.Type == QLatin1String("P")) {
            keys.Primary = KeyColumns(query, schema, table, k.Name);
        } else if (k.Type == QLatin1String("U")) {
            keys.Unique = KeyColumns(query, schema, table, k.Name);
        } else if (k.Type == QLatin1String("R") && !parentMode) {
            keys.Foreign1 = KeyColumns(query, schema, table, k.Name);
            keys.Foreign2.clear();
            OpenDictionaryQuery(query, kReferenced, {{"OWNER", k.ROwner}, {"NAME", k.RName}});
            if (!query.eof()) {
                parentOwner = query.fields(0).asString();
                parentTable = query.fields(1).asString();
                keys.Foreign2 << query.fields(2).asString();
            }
            query.close();
            if (keys.Foreign1.size() == 1 && keys.Foreign2.size() == 1) {
                parentMode = true;
            } else {
                keys.Foreign1.clear();
                keys.Foreign2.clear();
            }
        }
    }
    return keys;
}
