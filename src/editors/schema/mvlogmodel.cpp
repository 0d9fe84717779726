/*
 * Reads a materialized view log from the Oracle dictionary and turns it into the definition and
 * storage settings its editor works on. LoadMViewLog runs the main query, decodes its row by
 * column position and, from the 12.2 threshold on, runs a second query for the recorded columns.
 * That second query needs the log table name found by the first, so the two cannot change places.
 * The row-to-text step is a separate function that works on plain string lists and needs no
 * database.
 */
#include "editors/schema/mvlogmodel.h"

#include "browser/fobject.h"
#include "common/qzsub.h"
#include "platform/db/qzquery.h"

namespace {

// Both the version switch in MViewLogQuery and the branch in LoadMViewLog use this value; if they
// differed, blank placeholders would be read as real marks.
constexpr int kOn122 = 12020001;

// A blank placeholder column trims to an empty text and so counts as no.
bool Yes(TqzQuery& query, int i)
{
    return query.fields(i).asString().trimmed() == QLatin1String("YES");
}

} // namespace

QStringList MViewLogKeyChoices()
{
    return {QStringLiteral("PRIMARY KEY"), QStringLiteral("ROWID"), QStringLiteral("PRIMARY KEY, ROWID")};
}

QStringList MViewLogKeyMarks()
{
    return {QStringLiteral("OBJECT ID"), QStringLiteral("PRIMARY KEY"), QStringLiteral("ROWID"),
            QStringLiteral("SEQUENCE"), QStringLiteral("COMMIT SCN")};
}

// LoadMViewLog reads the result by index, so each pair of version texts must yield the same number
// of columns: 0 is the log table, 1 to 3 the key flags, 4 to 13 the segment attributes, 14
// LOGGING, 15 CACHE, 16 to 19 the 12.2 marks. A column added in the middle shifts all the indexes
// after it.
QString MViewLogQuery(const TfrmObject& owner)
{
    return QStringLiteral("SELECT A.LOG_TABLE, ") +
           owner.VerStr(80000, QStringLiteral("A.ROWIDS, A.PRIMARY_KEY, A.FILTER_COLUMNS, "),
                        QStringLiteral("' ' ROWIDS, ' ' REFRESH_METHOD, ' ' FILTER_COLUMNS, ")) +
           QStringLiteral("B.PCT_FREE, B.PCT_USED, B.INI_TRANS, B.MAX_TRANS, B.TABLESPACE_NAME, "
                          "B.INITIAL_EXTENT, B.NEXT_EXTENT, ") +
           QStringLiteral("B.MIN_EXTENTS, B.MAX_EXTENTS, B.PCT_INCREASE, ") +
           owner.VerStr(80000, QStringLiteral("B.LOGGING, "), QStringLiteral("' ' LOGGING, ")) +
           QStringLiteral("B.CACHE ") + QStringLiteral(", ") +
           owner.VerStr(
               kOn122, QStringLiteral("A.OBJECT_ID, A.SEQUENCE, A.COMMIT_SCN_BASED , A.INCLUDE_NEW_VALUES "),
               QStringLiteral("' ' OBJECT_ID, ' ' SEQUENCE, ' ' COMMIT_SCN_BASED, ' ' INCLUDE_NEW_VALUES ")) +
           (owner.DBAMODE() ? QStringLiteral("FROM DBA_MVIEW_LOGS A, ")
                            : QStringLiteral("FROM USER_MVIEW_LOGS A, ")) +
           QStringLiteral("ALL_TABLES B WHERE A.LOG_OWNER = :OWNER AND A.MASTER = :NAME AND "
                          "A.LOG_OWNER = B.OWNER AND A.LOG_TABLE = B.TABLE_NAME");
}

// The outer joins keep a column that has no index, or whose index carries no constraint of the
// same name; its constraint type is then null. The join with the log table's own columns is what
// limits the result to recorded ones, and no row comes back unless FILTER_COLUMNS is YES.
QString MViewLogColumnQuery()
{
    return QStringLiteral(
        "SELECT CT1.COLUMN_NAME        ,CN.CONSTRAINT_TYPE    FROM ALL_TAB_COLUMNS CT1        "
        ",ALL_TAB_COLUMNS CT2        ,ALL_MVIEW_LOGS  MV        ,ALL_IND_COLUMNS IC        "
        ",ALL_CONSTRAINTS CN   WHERE CT1.COLUMN_NAME = CT2.COLUMN_NAME     AND CT1.OWNER = "
        "MV.LOG_OWNER     AND CT1.TABLE_NAME = MV.MASTER     AND CT1.OWNER = "
        "IC.TABLE_OWNER(+)     AND CT1.TABLE_NAME = IC.TABLE_NAME(+)     AND "
        "CT1.COLUMN_NAME = IC.COLUMN_NAME(+)     AND IC.INDEX_OWNER = CN.OWNER(+)     AND "
        "IC.INDEX_NAME = CN.CONSTRAINT_NAME(+)"
        "     AND CT1.OWNER = :OWNER"
        "     AND CT1.TABLE_NAME = :NAME"
        "     AND CT2.OWNER = CT1.OWNER"
        "     AND CT2.TABLE_NAME = :LOGTABLE"
        "     AND MV.FILTER_COLUMNS = 'YES'");
}

QString MViewLogColumnList(const QList<QStringList>& rows, bool primaryKey)
{
    QStringList names;
    for (const QStringList& row : rows) {
        // With the key recorded, the rows (ID, P), (NAME, null), (NAME, U) give just NAME: the
        // first is skipped and the third is a duplicate. Without it, ID is listed too.
        const QString type = row.value(1).trimmed();
        if (primaryKey && type == QLatin1String("P"))
            continue;
        const QString name = QuoteIdentifier(row.value(0));
        // A column in two indexes comes twice.
        if (!names.contains(name))
            names << name;
    }
    return names.join(QStringLiteral(", "));
}

std::optional<TqzMViewLogLoad> LoadMViewLog(TfrmObject& owner, const QString& schema, const QString& table)
{
    TqzQuery* query = owner.OpenSQLWithParams(MViewLogQuery(owner), {schema, table});
    if (query->eof()) {
        query->close();
        return std::nullopt;
    }
    TqzMViewLogLoad load;
    TqzMViewLogDef& def = load.Def;
    def.LogTable = query->fields(0).asString().trimmed();
    const bool rowids = Yes(*query, 1);
    const bool primaryKey = Yes(*query, 2);
    const bool on122 = owner.DBVerEx() >= kOn122;
    // Stays -1 when neither flag is set, and also from 12.2 on, where the marks in Keys describe
    // the log instead.
    def.Key = -1;
    if (!on122) {
        if (primaryKey && !rowids)
            def.Key = 0;
        else if (rowids && !primaryKey)
            def.Key = 1;
        else if (rowids && primaryKey)
            def.Key = 2;
    } else {
        def.Keys[lkObjectId] = Yes(*query, 16);
        def.Keys[lkPrimaryKey] = primaryKey;
        def.Keys[lkRowid] = rowids;
        def.Keys[lkSequence] = Yes(*query, 17);
        def.Keys[lkCommitScn] = Yes(*query, 18);
        def.NewValues = Yes(*query, 19);
    }
    // Index 4 is PCT_FREE, the first of the ten storage columns in the select list.
    load.Storage.Segment = SegmentFromRow(*query, 4);
    load.Storage.Logging = query->fields(14).asString().trimmed() == QLatin1String("YES");
    // CACHE holds Y or N padded with blanks, unlike the YES and NO of LOGGING, so it needs the
    // trim and its own comparison.
    load.Storage.Cache = query->fields(15).asString().trimmed() == QLatin1String("Y");
    query->close();

    if (on122) {
        // The first query is closed by now; what is still needed from it has been copied into the
        // definition.
        query = owner.OpenSQLWithParams(MViewLogColumnQuery(), {schema, table, def.LogTable});
        QList<QStringList> rows;
        for (; !query->eof(); query->next())
            rows << QStringList{query->fields(0).asString(), query->fields(1).asString()};
        query->close();
        def.KeyColumns = MViewLogColumnList(rows, def.Keys[lkPrimaryKey]);
    }
    return load;
}
