#include "browser/objectlistquery.h"

#include "common/qzobjtype.h"
#include "common/qzoption.h"
#include "common/qzsub.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The name column: table partitions as table.partition from 8.0 on.
QString ObjectNameField(const TObjectListRequest& r, const QString& alias)
{
    if (r.DBVer >= 80000)
        return QStringLiteral("%1OBJECT_NAME || DECODE(%1SUBOBJECT_NAME , NULL, NULL, '.' || "
                              "%1SUBOBJECT_NAME) OBJECT_NAME, ")
            .arg(alias);
    return alias + QStringLiteral("OBJECT_NAME, ");
}

// The later of LAST_DDL_TIME and TIMESTAMP (when the object's declaration last changed).
QString UpdatedField(const QString& alias)
{
    return QStringLiteral(
               "GREATEST(%1LAST_DDL_TIME, TO_DATE(DECODE(%1TIMESTAMP, '0000-00-00:00:00:00', "
               "TO_CHAR(%1LAST_DDL_TIME, 'YYYY-MM-DD:HH24:MI:SS'), %1TIMESTAMP), 'yyyy-mm-dd:hh24:mi:ss'))")
        .arg(alias);
}

QString RecycleBin(const TObjectListRequest& r)
{
    return r.DBAMODE ? QStringLiteral("DBA_RECYCLEBIN") : QStringLiteral("USER_RECYCLEBIN");
}

QList<TObjectListColumn> HeadColumns()
{
    return {{QStringLiteral("オブジェクト名"), 200, false},
            {QStringLiteral("所有者"), 100, false},
            {QStringLiteral("タイプ"), 140, false}};
}

QList<TObjectListColumn> SourceColumns(bool fragment)
{
    QList<TObjectListColumn> columns = HeadColumns();
    if (fragment)
        columns << TObjectListColumn{QStringLiteral("断片化割合"), 100, false};
    columns << TObjectListColumn{QStringLiteral("状態"), 50, false}
            << TObjectListColumn{QStringLiteral("作成日時"), 160, false}
            << TObjectListColumn{QStringLiteral("更新日時"), 160, false}
            << TObjectListColumn{QStringLiteral("コメント"), 200, false};
    return columns;
}

// Query A: every type of the owner, followed by its database links, refresh groups and
// constraints.
QString AllTypesQuery(const TObjectListRequest& r)
{
    const QString& oc = r.OwnerCondition;
    QStringList lines;
    lines << QStringLiteral("SELECT A.OBJECT_TYPE, ") + ObjectNameField(r, QStringLiteral("A.")) +
                 QStringLiteral("A.OWNER, A.OBJECT_TYPE, DECODE(A.STATUS, 'INVALID', '*', ' ') STATUS, ") +
                 QStringLiteral("A.CREATED, ") + UpdatedField(QStringLiteral("A.")) + QStringLiteral(" ") +
                 QStringLiteral(" , COALESCE(B.COMMENTS, '') ") + QStringLiteral(" , '' ") +
                 QStringLiteral("FROM ALL_OBJECTS A LEFT JOIN ALL_TAB_COMMENTS B ON A.OWNER = B.OWNER AND "
                                "A.OBJECT_NAME = B.TABLE_NAME ") +
                 QStringLiteral("WHERE A.OWNER ") + oc + QStringLiteral(" AND A.OBJECT_NAME LIKE ") + r.Name +
                 QStringLiteral(" ") +
                 QStringLiteral("AND (A.OBJECT_TYPE NOT LIKE 'TABLE' OR B.OWNER IS NOT NULL)");
    if (r.DBVer >= 100000) {
        const QString bin = RecycleBin(r);
        QString line =
            QStringLiteral(
                "AND (A.OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM %1) AND A.OBJECT_NAME NOT IN "
                "(SELECT OBJECT_NAME FROM %1)) AND ((A.OBJECT_TYPE <> 'TABLE PARTITION' AND "
                "A.OBJECT_TYPE <> 'TABLE SUBPARTITION') OR (A.OBJECT_TYPE = 'TABLE PARTITION' AND "
                "A.OBJECT_NAME NOT IN (SELECT B.OBJECT_NAME FROM ALL_TAB_PARTITIONS A, %1 B WHERE  "
                "A.TABLE_NAME = B.OBJECT_NAME ")
                .arg(bin);
        if (r.DBAMODE) {
            line += QStringLiteral("AND B.OWNER ") + oc + QStringLiteral(")) OR ") +
                    QStringLiteral("(A.OBJECT_TYPE = 'TABLE SUBPARTITION' AND A.OBJECT_NAME NOT IN ") +
                    QStringLiteral("(SELECT B.OBJECT_NAME FROM ALL_TAB_SUBPARTITIONS A, DBA_RECYCLEBIN B ") +
                    QStringLiteral("WHERE  A.TABLE_NAME = B.OBJECT_NAME AND B.OWNER ") + oc +
                    QStringLiteral("))") + QStringLiteral(")");
        } else {
            line += QStringLiteral(
                ")) OR (A.OBJECT_TYPE = 'TABLE SUBPARTITION' AND A.OBJECT_NAME NOT IN (SELECT "
                "B.OBJECT_NAME FROM ALL_TAB_SUBPARTITIONS A, USER_RECYCLEBIN B WHERE  A.TABLE_NAME = "
                "B.OBJECT_NAME )))");
        }
        lines << line;
    }
    lines << QStringLiteral("UNION ALL");
    lines << QStringLiteral("SELECT 'DATABASE LINK', DB_LINK, OWNER, 'DATABASE LINK', '  ', CREATED, CREATED "
                            " , ''  , '' FROM ") +
                 (r.DBAMODE ? QStringLiteral("DBA_DB_LINKS") : QStringLiteral("ALL_DB_LINKS")) +
                 QStringLiteral(" WHERE OWNER ") + oc + QStringLiteral(" AND DB_LINK LIKE") + r.Name;
    lines << QStringLiteral("UNION ALL");
    lines << QStringLiteral("SELECT 'REFRESH GROUP', RNAME, ROWNER, 'REFRESH GROUP', '  ', NEXT_DATE, "
                            "NEXT_DATE  , ''  , '' "
                            "FROM ALL_REFRESH WHERE ROWNER ") +
                 oc + QStringLiteral(" AND RNAME LIKE") + r.Name;
    lines << QStringLiteral("UNION ALL");
    if (r.DBVer < 100000)
        lines << QStringLiteral("SELECT 'CONSTRAINT', CONSTRAINT_NAME, OWNER, 'CONSTRAINT', '  ', NULL, "
                                "NULL, '  ', TABLE_NAME "
                                "FROM ALL_CONSTRAINTS WHERE OWNER ") +
                     oc + QStringLiteral(" AND CONSTRAINT_NAME LIKE") + r.Name;
    else
        lines << QStringLiteral(
                     "SELECT 'CONSTRAINT', C.CONSTRAINT_NAME, C.OWNER, 'CONSTRAINT', '  ', NULL, NULL, '  ', "
                     "C.TABLE_NAME FROM ALL_TABLES B, ALL_CONSTRAINTS C WHERE C.OWNER ") +
                     oc + QStringLiteral(" AND C.CONSTRAINT_NAME LIKE") + r.Name + QStringLiteral(" ") +
                     QStringLiteral(
                         "AND C.OWNER = B.OWNER AND C.TABLE_NAME = B.TABLE_NAME AND B.DROPPED <> 'YES'");
    return lines.join(kCrLf);
}

// Query B: tables and views with their comments.
QString TableOrViewQuery(const TObjectListRequest& r)
{
    QStringList lines;
    lines << QStringLiteral("SELECT B.OBJECT_TYPE, ") + ObjectNameField(r, QStringLiteral("B.")) +
                 QStringLiteral("B.OWNER, B.OBJECT_TYPE, DECODE(B.STATUS, 'INVALID', '*', ' ') STATUS, ") +
                 QStringLiteral("B.CREATED, ") + UpdatedField(QStringLiteral("B.")) +
                 QStringLiteral(", C.COMMENTS ") +
                 QStringLiteral("FROM ALL_OBJECTS B, ALL_TAB_COMMENTS C WHERE B.OWNER = C.OWNER AND "
                                "B.OBJECT_NAME = C.TABLE_NAME ") +
                 QStringLiteral("AND B.OWNER ") + r.OwnerCondition +
                 QStringLiteral(" AND B.OBJECT_TYPE LIKE ") + QuoteLiteral(r.TypePattern) +
                 QStringLiteral(" AND B.OBJECT_NAME LIKE") + r.Name;
    if (r.DBVer >= 100000)
        lines << QStringLiteral("AND B.OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM %1)").arg(RecycleBin(r));
    return lines.join(kCrLf);
}

// Query C: indexes (with the fragmentation placeholder) and triggers.
QString IndexOrTriggerQuery(const TObjectListRequest& r, bool index)
{
    QStringList lines;
    lines << QStringLiteral("SELECT OBJECT_TYPE, ") + ObjectNameField(r, QString());
    lines << (index ? QStringLiteral("OWNER, OBJECT_TYPE, '0', DECODE(STATUS, 'INVALID', '*', ' ') STATUS, ")
                    : QStringLiteral("OWNER, OBJECT_TYPE, DECODE(STATUS, 'INVALID', '*', ' ') STATUS, "));
    lines << QStringLiteral("CREATED, ") + UpdatedField(QString()) +
                 QStringLiteral(", ' ' FROM ALL_OBJECTS WHERE OWNER ") + r.OwnerCondition +
                 QStringLiteral(" AND OBJECT_TYPE LIKE ") + QuoteLiteral(r.TypePattern) +
                 QStringLiteral(" AND OBJECT_NAME LIKE") + r.Name;
    if (r.DBVer >= 100000)
        lines << QStringLiteral("AND (OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM %1) AND OBJECT_NAME NOT IN "
                                "(SELECT OBJECT_NAME FROM %1))")
                     .arg(RecycleBin(r));
    return lines.join(kCrLf);
}

// Query D: any other single type.
QString OtherTypeQuery(const TObjectListRequest& r)
{
    return QStringLiteral("SELECT OBJECT_TYPE, ") + ObjectNameField(r, QString()) +
           QStringLiteral("OWNER, OBJECT_TYPE, DECODE(STATUS, 'INVALID', '*', ' ') STATUS, ") +
           QStringLiteral("CREATED, ") + UpdatedField(QString()) + QStringLiteral(" ") +
           QStringLiteral("FROM ALL_OBJECTS ") + QStringLiteral("WHERE OWNER ") + r.OwnerCondition +
           QStringLiteral(" AND OBJECT_TYPE LIKE ") + QuoteLiteral(r.TypePattern) +
           QStringLiteral(" AND OBJECT_NAME LIKE") + r.Name;
}

TObjectListQuery TableQuery(const TObjectListRequest& r)
{
    TObjectListQuery q;
    q.ViewType = QStringLiteral("TABLE");
    q.SQL =
        QStringLiteral(
            "SELECT 'TABLE', B.TABLE_NAME, B.OWNER, 'TABLE', B.TABLESPACE_NAME, B.PCT_FREE, B.PCT_USED, "
            "B.NUM_ROWS, B.AVG_ROW_LEN, B.BACKED_UP, %1, C.COMMENTS FROM ALL_TABLES B, ALL_TAB_COMMENTS C "
            "WHERE B.OWNER = C.OWNER AND B.TABLE_NAME = C.TABLE_NAME AND B.OWNER ")
            .arg(r.DBVerEx < 12010002 ? QStringLiteral("'' AS INMEMORY") : QStringLiteral("B.INMEMORY")) +
        r.OwnerCondition + QStringLiteral(" AND B.TABLE_NAME LIKE") + r.Name;
    if (r.DBVer >= 100000)
        q.SQL += kCrLf + QStringLiteral("AND B.DROPPED <> 'YES'");
    q.Columns = HeadColumns();
    q.Columns << TObjectListColumn{QStringLiteral("表領域名"), 100, false}
              << TObjectListColumn{QStringLiteral("空き領域"), 70, true}
              << TObjectListColumn{QStringLiteral("使用領域"), 70, true}
              << TObjectListColumn{QStringLiteral("行数"), 80, true}
              << TObjectListColumn{QStringLiteral("REC長"), 60, true}
              << TObjectListColumn{QStringLiteral("バックアップ"), 100, false}
              << TObjectListColumn{QStringLiteral("IM列ストア"), 100, false}
              << TObjectListColumn{QStringLiteral("コメント"), 200, false};
    return q;
}

TObjectListQuery IndexQuery(const TObjectListRequest& r)
{
    TObjectListQuery q;
    q.ViewType = QStringLiteral("INDEX");
    q.PlaceholderField = 5;
    const QString& oc = r.OwnerCondition;
    if (r.DBVer < 90000) {
        q.SQL = QStringLiteral(
                    "SELECT 'INDEX', INDEX_NAME, OWNER, 'INDEX', TABLE_NAME, '0', TABLE_OWNER, TABLE_TYPE, "
                    "TABLESPACE_NAME, STATUS FROM ALL_INDEXES WHERE OWNER ") +
                oc + QStringLiteral(" AND INDEX_NAME LIKE") + r.Name;
    } else {
        const QString usage =
            r.DBVer >= 120100 ? QStringLiteral("USER_OBJECT_USAGE") : QStringLiteral("V$OBJECT_USAGE");
        const QString head =
            r.Fragment
                ? QStringLiteral(
                      "SELECT 'INDEX', A.INDEX_NAME, A.OWNER, 'INDEX', A.TABLE_NAME, '0' , A.TABLE_OWNER, "
                      "A.TABLE_TYPE, A.TABLESPACE_NAME, NVL(B.MONITORING, '(NULL)'), ")
                : QStringLiteral(
                      "SELECT 'INDEX', A.INDEX_NAME, A.OWNER, 'INDEX', A.TABLE_NAME, '0', A.TABLE_OWNER, "
                      "A.TABLE_TYPE, A.TABLESPACE_NAME,  NVL(B.MONITORING, '(NULL)'), ");
        q.SQL =
            head +
            QStringLiteral(
                "NVL(B.START_MONITORING, '(NULL)'), NVL(B.END_MONITORING, '(NULL)'), NVL(B.USED, '(NULL)'), "
                "A.STATUS FROM ALL_INDEXES A LEFT OUTER JOIN ") +
            usage +
            QStringLiteral(
                " B ON A.INDEX_NAME = B.INDEX_NAME AND A.TABLE_NAME = B.TABLE_NAME WHERE A.OWNER ") +
            oc + QStringLiteral(" AND A.INDEX_NAME LIKE") + r.Name;
    }
    q.Columns = HeadColumns();
    q.Columns << TObjectListColumn{QStringLiteral("テーブル名"), 200, false};
    if (r.Fragment)
        q.Columns << TObjectListColumn{QStringLiteral("断片化割合"), 100, false};
    q.Columns << TObjectListColumn{QStringLiteral("テーブル所有者"), 110, false}
              << TObjectListColumn{QStringLiteral("テーブルタイプ"), 110, false}
              << TObjectListColumn{QStringLiteral("表領域名"), 100, false};
    if (r.DBVer >= 90000)
        q.Columns << TObjectListColumn{QStringLiteral("監視ステータス"), 110, false}
                  << TObjectListColumn{QStringLiteral("監視開始日"), 100, false}
                  << TObjectListColumn{QStringLiteral("監視終了日"), 100, false}
                  << TObjectListColumn{QStringLiteral("使用有無"), 100, false};
    q.Columns << TObjectListColumn{QStringLiteral("状態"), 50, false};
    return q;
}

TObjectListQuery SimpleQuery(const QString& viewType, const QString& sql,
                             const QList<TObjectListColumn>& tail)
{
    TObjectListQuery q;
    q.ViewType = viewType;
    q.SQL = sql;
    q.Columns = HeadColumns() + tail;
    return q;
}

// The type-specific list of the node's type, when that type has one and its condition holds.
bool TypeSpecificQuery(const TObjectListRequest& r, TObjectListQuery& q)
{
    const QString& type = r.TypePattern;
    const QString& oc = r.OwnerCondition;
    const QString& n = r.Name;
    if (r.TreeData) {
        if (type == QLatin1String("TABLE")) {
            q = TableQuery(r);
            return true;
        }
        if (type == QLatin1String("INDEX")) {
            q = IndexQuery(r);
            return true;
        }
        if (type == QLatin1String("TRIGGER")) {
            q = SimpleQuery(
                QStringLiteral("TRIGGER"),
                QStringLiteral(
                    "SELECT 'TRIGGER', TRIGGER_NAME, OWNER, 'TRIGGER', TRIGGER_TYPE, TRIGGERING_EVENT, "
                    "TABLE_NAME, TABLE_OWNER, STATUS FROM ALL_TRIGGERS WHERE OWNER ") +
                    oc + QStringLiteral(" AND TRIGGER_NAME LIKE") + n,
                {{QStringLiteral("トリガータイプ"), 110, false},
                 {QStringLiteral("イベント"), 100, false},
                 {QStringLiteral("テーブル名"), 100, false},
                 {QStringLiteral("テーブル所有者"), 110, false},
                 {QStringLiteral("使用"), 80, false}});
            return true;
        }
        if (type == QLatin1String("SEQUENCE")) {
            q = SimpleQuery(
                QStringLiteral("SEQUENCE"),
                QStringLiteral("SELECT 'SEQUENCE', SEQUENCE_NAME, SEQUENCE_OWNER, 'SEQUENCE', LAST_NUMBER, "
                               "MIN_VALUE, MAX_VALUE, INCREMENT_BY, CYCLE_FLAG, ORDER_FLAG, CACHE_SIZE FROM "
                               "ALL_SEQUENCES WHERE SEQUENCE_OWNER ") +
                    oc + QStringLiteral(" AND SEQUENCE_NAME LIKE") + n,
                {{QStringLiteral("最終番号"), 70, true},
                 {QStringLiteral("最小値"), 60, true},
                 {QStringLiteral("最大値"), 60, true},
                 {QStringLiteral("増分"), 50, true},
                 {QStringLiteral("サイクル"), 100, false},
                 {QStringLiteral("順序生成"), 100, false},
                 {QStringLiteral("キャッシュ"), 100, true}});
            return true;
        }
        if (type == QLatin1String("CLUSTER")) {
            q = SimpleQuery(
                QStringLiteral("CLUSTER"),
                QStringLiteral(
                    "SELECT 'CLUSTER', CLUSTER_NAME, OWNER, 'CLUSTER', CLUSTER_TYPE, TABLESPACE_NAME, "
                    "PCT_FREE, PCT_USED FROM ALL_CLUSTERS WHERE OWNER ") +
                    oc + QStringLiteral(" AND CLUSTER_NAME LIKE") + n,
                {{QStringLiteral("クラスタタイプ"), 110, false},
                 {QStringLiteral("表領域名"), 100, false},
                 {QStringLiteral("空き領域"), 70, true},
                 {QStringLiteral("使用領域"), 70, true}});
            return true;
        }
        if (type == QLatin1String("SYNONYM")) {
            q = SimpleQuery(
                QStringLiteral("SYNONYM"),
                QStringLiteral(
                    "SELECT 'SYNONYM', SYNONYM_NAME, OWNER, 'SYNONYM', TABLE_NAME, TABLE_OWNER, DB_LINK "
                    "FROM %1 WHERE OWNER ")
                        .arg(r.DBAMODE ? QStringLiteral("DBA_SYNONYMS") : QStringLiteral("ALL_SYNONYMS")) +
                    oc + QStringLiteral(" AND SYNONYM_NAME LIKE") + n,
                {{QStringLiteral("テーブル名"), 200, false},
                 {QStringLiteral("テーブル所有者"), 110, false},
                 {QStringLiteral("ＤＢリンク"), 100, false}});
            return true;
        }
    }
    if (type == QLatin1String("MATERIALIZED VIEW")) {
        const QString sql =
            r.DBVerEx < 12010002
                ? QStringLiteral(
                      "SELECT 'MATERIALIZED VIEW', MVIEW_NAME, OWNER, 'MATERIALIZED VIEW', UPDATABLE, "
                      "REFRESH_MODE, "
                      "REFRESH_METHOD, '' AS INMEMORY, LAST_REFRESH_DATE FROM ALL_MVIEWS WHERE OWNER ") +
                      oc + QStringLiteral(" AND MVIEW_NAME LIKE") + n
                : QStringLiteral(
                      "SELECT 'MATERIALIZED VIEW', A.MVIEW_NAME, A.OWNER, 'MATERIALIZED VIEW', A.UPDATABLE, "
                      "A.REFRESH_MODE, A.REFRESH_METHOD, B.INMEMORY, A.LAST_REFRESH_DATE FROM ALL_MVIEWS A "
                      "LEFT "
                      "JOIN ALL_TABLES B ON A.OWNER = B.OWNER AND A.MVIEW_NAME = B.TABLE_NAME WHERE "
                      "A.OWNER ") +
                      oc + QStringLiteral(" AND A.MVIEW_NAME LIKE") + n;
        q = SimpleQuery(QStringLiteral("MATERIALIZED VIEW"), sql,
                        {{QStringLiteral("変更可能"), 90, false},
                         {QStringLiteral("更新属性"), 140, false},
                         {QStringLiteral("更新方法"), 140, false},
                         {QStringLiteral("IM列ストア"), 100, false},
                         {QStringLiteral("更新日"), 160, false}});
        return true;
    }
    if (type == QLatin1String("MATERIALIZED VIEW LOG")) {
        q = SimpleQuery(
            QStringLiteral("MATERIALIZED VIEW LOG"),
            QStringLiteral(
                "SELECT 'MATERIALIZED VIEW LOG', MASTER, LOG_OWNER, 'MATERIALIZED VIEW LOG', LOG_TABLE "
                "FROM %1 WHERE LOG_OWNER ")
                    .arg(r.DBAMODE ? QStringLiteral("DBA_MVIEW_LOGS") : QStringLiteral("USER_MVIEW_LOGS")) +
                oc + QStringLiteral(" AND MASTER LIKE") + n,
            {{QStringLiteral("ログテーブル名"), 200, false}});
        return true;
    }
    if (type == QLatin1String("REFRESH GROUP")) {
        q = SimpleQuery(
            QStringLiteral("REFRESHGROUP"),
            QStringLiteral("SELECT 'REFRESH GROUP', RNAME, ROWNER, 'REFRESH GROUP', NEXT_DATE, INTERVAL FROM "
                           "ALL_REFRESH WHERE ROWNER ") +
                oc + QStringLiteral(" AND RNAME LIKE") + n,
            {{QStringLiteral("次回更新日"), 200, false}, {QStringLiteral("間隔"), 140, false}});
        return true;
    }
    if (type == QLatin1String("DATABASE LINK")) {
        q = SimpleQuery(
            QStringLiteral("DATABASELINK"),
            QStringLiteral(
                "SELECT 'DATABASE LINK', DB_LINK, OWNER, 'DATABASE LINK', USERNAME, HOST, CREATED FROM "
                "%1 WHERE OWNER ")
                    .arg(r.DBAMODE ? QStringLiteral("DBA_DB_LINKS") : QStringLiteral("ALL_DB_LINKS")) +
                oc + QStringLiteral(" AND DB_LINK LIKE") + n,
            {{QStringLiteral("ユーザーＩＤ"), 200, false},
             {QStringLiteral("接続先名"), 200, false},
             {QStringLiteral("作成日"), 160, false}});
        return true;
    }
    if (type == QLatin1String("CONSTRAINT")) {
        const QString sql =
            r.DBVer < 100000
                ? QStringLiteral("SELECT 'CONSTRAINT', CONSTRAINT_NAME, OWNER, 'CONSTRAINT', "
                                 "CONSTRAINT_TYPE, TABLE_NAME, STATUS "
                                 "FROM ALL_CONSTRAINTS WHERE OWNER ") +
                      oc + QStringLiteral(" AND CONSTRAINT_NAME LIKE") + n
                : QStringLiteral(
                      "SELECT 'CONSTRAINT', C.CONSTRAINT_NAME, C.OWNER, 'CONSTRAINT', C.CONSTRAINT_TYPE, "
                      "C.TABLE_NAME, C.STATUS FROM ALL_TABLES B, ALL_CONSTRAINTS C WHERE C.OWNER ") +
                      oc + QStringLiteral(" AND C.CONSTRAINT_NAME LIKE") + n + QStringLiteral(" ") +
                      QStringLiteral(
                          "AND C.OWNER = B.OWNER AND C.TABLE_NAME = B.TABLE_NAME AND B.DROPPED <> 'YES'");
        q = SimpleQuery(QStringLiteral("CONSTRAINT"), sql,
                        {{QStringLiteral("制約タイプ"), 90, false},
                         {QStringLiteral("テーブル名"), 110, false},
                         {QStringLiteral("状態"), 70, false}});
        return true;
    }
    return false;
}

} // namespace

TObjectListQuery BuildObjectListQuery(const TObjectListRequest& request)
{
    TObjectListQuery q;
    if (TypeSpecificQuery(request, q))
        return q;

    const QString& type = request.TypePattern;
    const bool index = type == QLatin1String("INDEX");
    q.ViewType = QStringLiteral("SOURCE");
    q.Columns = SourceColumns(index && request.Fragment);
    if (type == QLatin1String("%")) {
        q.SQL = AllTypesQuery(request);
    } else if (type == QLatin1String("TABLE") || type == QLatin1String("VIEW")) {
        q.SQL = TableOrViewQuery(request);
    } else if (index || type == QLatin1String("TRIGGER")) {
        q.SQL = IndexOrTriggerQuery(request, index);
        if (index)
            q.PlaceholderField = 4;
    } else {
        q.SQL = OtherTypeQuery(request);
    }
    return q;
}

QString ObjectOwnerCondition(const QString& ownerPattern, int disp, const QStringList& configuredUsers)
{
    if (ownerPattern == QLatin1String("%") && disp == 2 && !configuredUsers.isEmpty()) {
        QStringList quoted;
        for (const QString& user : configuredUsers)
            quoted << QuoteLiteral(user);
        return QStringLiteral("IN (") + quoted.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    return QStringLiteral("LIKE ") + QuoteLiteral(ownerPattern);
}

QString ObjectFindPattern(const QString& findText, bool findAuto)
{
    const QString trimmed = TrimBlanksAndControls(findText);
    if (findAuto && !findText.contains(QLatin1Char('%')))
        return QLatin1Char('%') + trimmed + QLatin1Char('%');
    return trimmed;
}

QStringList ObjectFindHistory(const QStringList& history, const QString& text)
{
    QStringList items = history;
    items.removeOne(text);
    items.prepend(text);
    while (items.size() > kObjectFindHistorySize)
        items.removeLast();
    return items;
}

QList<int> ObjectTreeTypeCodes(const TqzOption& option, int dbVer)
{
    struct Folder
    {
        int code;
        bool TqzOption::*shown;
        int since;
    };
    static const Folder folders[] = {
        {otTable, &TqzOption::ShowTable, 0},
        {otIndex, &TqzOption::ShowIndex, 0},
        {otView, &TqzOption::ShowView, 0},
        {otJavaSource, &TqzOption::ShowJavaS, 80100},
        {otJavaClass, &TqzOption::ShowJavaC, 80100},
        {otJavaResource, &TqzOption::ShowJavaR, 80100},
        {otProcedure, &TqzOption::ShowProc, 0},
        {otFunction, &TqzOption::ShowFunc, 0},
        {otPackage, &TqzOption::ShowPack, 0},
        {otPackageBody, &TqzOption::ShowPackB, 0},
        {otType, &TqzOption::ShowType, 80000},
        {otTypeBody, &TqzOption::ShowTypeB, 80000},
        {otTrigger, &TqzOption::ShowTrigger, 0},
        {otSequence, &TqzOption::ShowSeq, 0},
        {otCluster, &TqzOption::ShowCluster, 0},
        {otSynonym, &TqzOption::ShowSynonym, 0},
        {otMaterializedView, &TqzOption::ShowMView, 0},
        {otMaterializedViewLog, &TqzOption::ShowMViewlog, 0},
        {otRefreshGroup, &TqzOption::ShowRefresh, 0},
        {otDatabaseLink, &TqzOption::ShowDBLink, 0},
        {otLibrary, &TqzOption::ShowLibrary, 80000},
        {otConstraint, &TqzOption::ShowConst, 0},
    };
    QList<int> codes;
    for (const Folder& folder : folders)
        if (option.*folder.shown && dbVer >= folder.since)
            codes << folder.code;
    return codes;
}

TObjectNodeFilter ObjectNodeFilter(int level, const QString& nodeText, const QString& parentText,
                                   const TObjectNodeContext& context)
{
    const QString rootOwner = context.Disp == 1 ? context.LogonUser : QStringLiteral("%");
    TObjectNodeFilter filter;
    switch (level) {
    case 0:
        filter = {context.ShowLevel0, QStringLiteral("%"), rootOwner};
        break;
    case 1:
        if (context.TypesFirst)
            filter = {context.ShowLevel1, nodeText, rootOwner};
        else
            filter = {context.ShowLevel1, QStringLiteral("%"), nodeText};
        break;
    case 2:
        if (context.TypesFirst)
            filter = {true, parentText, nodeText};
        else
            filter = {true, nodeText, parentText};
        break;
    default:
        break;
    }
    return filter;
}
