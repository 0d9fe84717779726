#include "sqltext/qzcodeassistlist.h"

#include "common/qzdbquery.h"
#include "common/qzobjtype.h"
#include "common/qzsub.h"
#include "platform/db/qzquery.h"

namespace {

constexpr int kImageKeyword = 10;
constexpr int kImagePrimaryKey = otIndex;
constexpr int kImageArgumentIn = 80;
constexpr int kImageArgumentOut = 81;
constexpr int kImageArgumentInOut = 82;

constexpr int kVersion80 = 80000;
constexpr int kVersion90 = 90000;
constexpr int kVersion100 = 100000;
constexpr int kVersion110 = 110000;

// When a piece of the object-list statement is present.
enum TqzPieceCondition { pcAlways, pcDBA, pcNotDBA, pcBefore10, pcFrom10, pcFrom10DBA, pcFrom10NotDBA };

struct TqzStatementPiece
{
    char before; // ' ' or ','
    const char* text;
    TqzPieceCondition condition;
};

// Tables come from their own branch joined with their comments; bodies are not listed.
constexpr TqzStatementPiece kObjectListPieces[] = {
    {' ', "SELECT OBJECT_NAME", pcAlways},
    {',', "       OBJECT_TYPE", pcAlways},
    {',', "       CASE OBJECT_TYPE", pcAlways},
    {' ', "         WHEN 'INDEX'                THEN 2", pcAlways},
    {' ', "         WHEN 'VIEW'                 THEN 3", pcAlways},
    {' ', "         WHEN 'JAVA SOURCE'          THEN 4", pcAlways},
    {' ', "         WHEN 'JAVA CLASS'           THEN 5", pcAlways},
    {' ', "         WHEN 'JAVA RESOURCE'        THEN 6", pcAlways},
    {' ', "         WHEN 'PROCEDURE'            THEN 7", pcAlways},
    {' ', "         WHEN 'FUNCTION'             THEN 8", pcAlways},
    {' ', "         WHEN 'PACKAGE'              THEN 9", pcAlways},
    {' ', "         WHEN 'TYPE'                 THEN 11", pcAlways},
    {' ', "         WHEN 'TRIGGER'              THEN 13", pcAlways},
    {' ', "         WHEN 'SEQUENCE'             THEN 14", pcAlways},
    {' ', "         WHEN 'CLUSTER'              THEN 15", pcAlways},
    {' ', "         WHEN 'SYNONYM'              THEN 16", pcAlways},
    {' ', "         WHEN 'MATERIALIZED VIEW'    THEN 17", pcAlways},
    {' ', "         WHEN 'LIBRARY'              THEN 21", pcAlways},
    {' ', "         ELSE 23", pcAlways},
    {' ', "       END                         AS ORDER_NO", pcAlways},
    {' ', "FROM   ALL_OBJECTS", pcAlways},
    {' ', "WHERE  OWNER             =   :OWNER", pcAlways},
    {' ', "AND    OBJECT_TYPE       IN  ( 'INDEX'", pcAlways},
    {',', "                               'VIEW'", pcAlways},
    {',', "                               'JAVA SOURCE'", pcAlways},
    {',', "                               'JAVA CLASS'", pcAlways},
    {',', "                               'JAVA RESOURCE'", pcAlways},
    {',', "                               'PROCEDURE'", pcAlways},
    {',', "                               'FUNCTION'", pcAlways},
    {',', "                               'PACKAGE'", pcAlways},
    {',', "                               'TYPE'", pcAlways},
    {',', "                               'TRIGGER'", pcAlways},
    {',', "                               'SEQUENCE'", pcAlways},
    {',', "                               'CLUSTER'", pcAlways},
    {',', "                               'SYNONYM'", pcAlways},
    {',', "                               'MATERIALIZED VIEW'", pcAlways},
    {',', "                               'LIBRARY'", pcAlways},
    {' ', "                             )", pcAlways},
    {' ', "AND    OBJECT_ID         NOT IN (SELECT PURGE_OBJECT FROM DBA_RECYCLEBIN)", pcFrom10DBA},
    {' ', "AND    OBJECT_ID         NOT IN (SELECT PURGE_OBJECT FROM USER_RECYCLEBIN)", pcFrom10NotDBA},
    {' ', "UNION ALL", pcAlways},
    {' ', "SELECT A.OBJECT_NAME", pcAlways},
    {',', "       A.OBJECT_TYPE", pcAlways},
    {',', "       1                           AS ORDER_NO", pcAlways},
    {' ', "FROM   ALL_OBJECTS           A", pcAlways},
    {' ', "INNER JOIN ALL_TAB_COMMENTS  B", pcAlways},
    {' ', " ON  A.OWNER             =   B.OWNER", pcAlways},
    {' ', " AND A.OBJECT_NAME       =   B.TABLE_NAME", pcAlways},
    {' ', "WHERE  A.OWNER           =   :OWNER", pcAlways},
    {' ', "AND    A.OBJECT_TYPE     =   'TABLE'", pcAlways},
    {' ', "UNION ALL", pcAlways},
    {' ', "SELECT MASTER                      AS OBJECT_NAME", pcAlways},
    {',', "       'MATERIALIZED VIEW LOG'   AS OBJECT_TYPE", pcAlways},
    {',', "       18                          AS ORDER_NO", pcAlways},
    {' ', "FROM   DBA_MVIEW_LOGS", pcDBA},
    {' ', "FROM   USER_MVIEW_LOGS", pcNotDBA},
    {' ', "WHERE  LOG_OWNER         =   :OWNER", pcAlways},
    {' ', "UNION ALL", pcAlways},
    {' ', "SELECT RNAME                       AS OBJECT_NAME", pcAlways},
    {',', "       'REFRESH GROUP'           AS OBJECT_TYPE", pcAlways},
    {',', "       19                          AS ORDER_NO", pcAlways},
    {' ', "FROM   ALL_REFRESH", pcAlways},
    {' ', "WHERE  ROWNER            =   :OWNER", pcAlways},
    {' ', "UNION ALL", pcAlways},
    {' ', "SELECT DB_LINK                     AS OBJECT_NAME", pcAlways},
    {',', "       'DATABASE LINK'           AS OBJECT_TYPE", pcAlways},
    {',', "       20                          AS ORDER_NO", pcAlways},
    {' ', "FROM   DBA_DB_LINKS", pcDBA},
    {' ', "FROM   ALL_DB_LINKS", pcNotDBA},
    {' ', "WHERE  OWNER             =   :OWNER", pcAlways},
    {' ', "UNION ALL", pcBefore10},
    {' ', "SELECT CONSTRAINT_NAME             AS OBJECT_NAME", pcBefore10},
    {',', "       'CONSTRAINT'              AS OBJECT_TYPE", pcBefore10},
    {',', "       22                          AS ORDER_NO", pcBefore10},
    {' ', "FROM   ALL_CONSTRAINTS", pcBefore10},
    {' ', "WHERE  OWNER             = :OWNER", pcBefore10},
    {' ', "UNION ALL", pcFrom10},
    {' ', "SELECT B.CONSTRAINT_NAME           AS OBJECT_NAME", pcFrom10},
    {',', "       'CONSTRAINT'              AS OBJECT_TYPE", pcFrom10},
    {',', "       22                          AS ORDER_NO", pcFrom10},
    {' ', "FROM   ALL_TABLES            A", pcFrom10},
    {' ', "INNER JOIN ALL_CONSTRAINTS   B", pcFrom10},
    {' ', " ON  A.OWNER             =   B.OWNER", pcFrom10},
    {' ', " AND A.TABLE_NAME        =   B.TABLE_NAME", pcFrom10},
    {' ', "WHERE  B.OWNER           =   :OWNER", pcFrom10},
    {' ', "AND    A.DROPPED         <>  'YES'", pcFrom10},
    {' ', "ORDER", pcAlways},
    {' ', "BY     ORDER_NO", pcAlways},
    {',', "       OBJECT_NAME", pcAlways},
};

bool PiecePresent(TqzPieceCondition condition, int dbVer, bool dbaMode)
{
    const bool from10 = dbVer >= kVersion100;
    switch (condition) {
    case pcAlways:
        return true;
    case pcDBA:
        return dbaMode;
    case pcNotDBA:
        return !dbaMode;
    case pcBefore10:
        return !from10;
    case pcFrom10:
        return from10;
    case pcFrom10DBA:
        return from10 && dbaMode;
    case pcFrom10NotDBA:
        return from10 && !dbaMode;
    }
    return false;
}

// The statement of the primary-key columns. The key's columns come from the constraint
// itself: the index that enforces a key need not bear its name.
const QString kPrimaryKeySQL = QStringLiteral(
    "SELECT B.COLUMN_NAME FROM ALL_CONSTRAINTS A, ALL_CONS_COLUMNS B WHERE A.OWNER = :OWNER AND A.TABLE_NAME "
    "= "
    ":NAME AND A.CONSTRAINT_TYPE = 'P' AND A.OWNER = B.OWNER AND A.CONSTRAINT_NAME = B.CONSTRAINT_NAME");

// A function is a member with an argument row without a name (its result). Only rows of the
// arguments themselves count: the fields of a record or collection argument (DATA_LEVEL
// above 0) have no names either.
const QString kMemberListSQL = QStringLiteral(
    "SELECT SUBPGM.SUBPGM_NAME, SUBPGM.SUBPGM_TYPE FROM (SELECT OBJECT_NAME  AS SUBPGM_NAME, 'FUNCTION' AS "
    "SUBPGM_TYPE FROM ALL_ARGUMENTS WHERE OWNER = :OWNER AND PACKAGE_NAME = :PACKAGE_NAME AND ARGUMENT_NAME "
    "IS NULL "
    "AND DATA_LEVEL = 0 "
    "GROUP BY OBJECT_NAME "
    "UNION "
    "SELECT OBJECT_NAME  AS SUBPGM_NAME, 'PROCEDURE' AS SUBPGM_TYPE FROM ALL_ARGUMENTS "
    "WHERE OWNER = :OWNER AND PACKAGE_NAME = :PACKAGE_NAME AND ARGUMENT_NAME IS NOT NULL "
    "AND OBJECT_NAME NOT IN (SELECT OBJECT_NAME FROM ALL_ARGUMENTS WHERE OWNER = :OWNER AND PACKAGE_NAME = "
    ":PACKAGE_NAME AND ARGUMENT_NAME IS NULL AND DATA_LEVEL = 0) "
    "GROUP BY OBJECT_NAME) SUBPGM");

QString ColumnListSQL(int dbVer)
{
    const bool from9 = dbVer >= kVersion90;
    const bool from11 = dbVer >= kVersion110;
    QStringList lines{
        QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE "),
        from9 ? QStringLiteral(",CHAR_LENGTH ") : QStringLiteral(",DATA_LENGTH "),
        from9 ? QStringLiteral(",CHAR_USED ") : QStringLiteral(",'B' CHAR_USED "),
        from11 ? QStringLiteral(",VIRTUAL_COLUMN ") : QStringLiteral(",'NO' VIRTUAL_COLUMN "),
        from11 ? QStringLiteral("FROM ALL_TAB_COLS ") : QStringLiteral("FROM ALL_TAB_COLUMNS "),
        QStringLiteral("WHERE OWNER = :OWNER AND TABLE_NAME = :TABLENAME ")};
    if (from11)
        lines << QStringLiteral("AND HIDDEN_COLUMN = 'NO' ");
    lines << QStringLiteral("ORDER BY COLUMN_ID");
    return lines.join(QLatin1Char('\n'));
}

QString ArgumentListSQL(int dbVer, bool packageBody)
{
    QStringList lines{
        QStringLiteral(
            "SELECT DISTINCT ARGUMENT_NAME, DATA_TYPE, IN_OUT, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, "),
        dbVer < kVersion80 ? QStringLiteral("' ', ' ', ' ', ")
                           : QStringLiteral("TYPE_OWNER, TYPE_NAME, TYPE_SUBNAME, "),
        dbVer < kVersion90 ? QStringLiteral("' ' ") : QStringLiteral("CHAR_USED "),
        QStringLiteral("FROM ALL_ARGUMENTS WHERE ARGUMENT_NAME IS NOT NULL "),
        QStringLiteral("AND OWNER = :OWNER "),
        packageBody ? QStringLiteral("AND PACKAGE_NAME = :PACKAGE_NAME ")
                    : QStringLiteral("AND OBJECT_NAME = :PROGRAM_NAME "),
        QStringLiteral("ORDER BY ARGUMENT_NAME ")};
    return lines.join(QLatin1Char('\n'));
}

// The data type with its size in parentheses when it has one.
QString TypeText(const QString& dataType, const QString& size)
{
    return size.isEmpty() ? dataType : dataType + QLatin1Char('(') + size + QLatin1Char(')');
}

int ArgumentImage(const QString& inOut)
{
    if (inOut == QLatin1String("IN"))
        return kImageArgumentIn;
    if (inOut == QLatin1String("OUT"))
        return kImageArgumentOut;
    if (inOut == QLatin1String("IN/OUT"))
        return kImageArgumentInOut;
    return -1;
}

TqzCodeAssistList EmptyList(const char* captionTitle, const char* subItemTitle)
{
    TqzCodeAssistList list;
    list.CaptionTitle = QString::fromUtf8(captionTitle);
    list.SubItemTitle = QString::fromUtf8(subItemTitle);
    return list;
}

TqzCodeAssistList EmptyObjectList()
{
    return EmptyList("オブジェクト名", "タイプ");
}

} // namespace

int CodeAssistObjectImage(const QString& objectType)
{
    const int code = GetObjectTypeCode(objectType);
    if (code < otTable || code > otConstraint || code == otPackageBody || code == otTypeBody)
        return -1;
    return code;
}

QString BuildObjectListSQL(int dbVer, bool dbaMode)
{
    QString sql;
    for (const TqzStatementPiece& piece : kObjectListPieces) {
        if (!PiecePresent(piece.condition, dbVer, dbaMode))
            continue;
        sql += QLatin1Char(piece.before);
        sql += QLatin1String(piece.text);
    }
    return sql;
}

TqzCodeAssistListBuilder::TqzCodeAssistListBuilder(TqzQuery* query)
    : m_query(query)
{
}

TqzCodeAssistListBuilder::~TqzCodeAssistListBuilder() = default;

std::optional<TqzCodeAssistList>
TqzCodeAssistListBuilder::Build(const TqzCodeAssistContext& context,
                                const TqzCodeAssistConnection& connection, const QString& lengthSemantics,
                                const std::optional<TqzCodeAssistProgram>& program,
                                const QStringList& reserveWords)
{
    switch (context.ListKind) {
    case alColumnList:
        return ColumnList(context, connection.DBVer, lengthSemantics);
    case alMemberList:
        return MemberList(context);
    case alObjectList:
        break;
    }
    return ObjectList(context, connection, lengthSemantics, program, reserveWords);
}

std::optional<TqzCodeAssistList> TqzCodeAssistListBuilder::ColumnList(const TqzCodeAssistContext& context,
                                                                      int dbVer,
                                                                      const QString& lengthSemantics)
{
    OpenDictionaryQuery(*m_query, ColumnListSQL(dbVer),
                        {{"OWNER", context.Owner}, {"TABLENAME", context.Name}});
    if (m_query->eof())
        return std::nullopt;
    const QStringList keyColumns = PrimaryKeyColumns(context.Owner, context.Name);

    TqzCodeAssistList list = EmptyList("列名", "データ型");
    list.Items.push_back({QStringLiteral("*"), QString(), -1});
    // Fields by position: the sixth and seventh are the character length and its unit
    // whatever the version calls them.
    for (; !m_query->eof(); m_query->next()) {
        TqzCodeAssistCandidate item;
        item.Caption = m_query->fields(0).asString();
        if (m_query->fields(7).asString() == QLatin1String("YES")) {
            item.SubItem = QStringLiteral("VIRTUAL");
        } else {
            const QString dataType = m_query->fields(1).asString();
            item.SubItem = TypeText(
                dataType, FormatColumnSize(dataType, m_query->fields(2).value(), m_query->fields(3).value(),
                                           m_query->fields(4).value(), m_query->fields(5).value(),
                                           m_query->fields(6).asString(), lengthSemantics));
        }
        item.ImageIndex = keyColumns.contains(item.Caption, Qt::CaseInsensitive) ? kImagePrimaryKey : -1;
        list.Items.push_back(std::move(item));
    }
    return list;
}

std::optional<TqzCodeAssistList> TqzCodeAssistListBuilder::MemberList(const TqzCodeAssistContext& context)
{
    OpenDictionaryQuery(*m_query, kMemberListSQL, {{"OWNER", context.Owner}, {"PACKAGE_NAME", context.Name}});
    if (m_query->eof())
        return std::nullopt;
    TqzCodeAssistList list = EmptyList("プログラム名", "タイプ");
    for (; !m_query->eof(); m_query->next()) {
        TqzCodeAssistCandidate item;
        item.Caption = m_query->fields(0).asString();
        item.SubItem = m_query->fields(1).asString();
        if (item.SubItem == QLatin1String("PROCEDURE"))
            item.ImageIndex = otProcedure;
        else if (item.SubItem == QLatin1String("FUNCTION"))
            item.ImageIndex = otFunction;
        list.Items.push_back(std::move(item));
    }
    return list;
}

std::optional<TqzCodeAssistList> TqzCodeAssistListBuilder::ObjectList(
    const TqzCodeAssistContext& context, const TqzCodeAssistConnection& connection,
    const QString& lengthSemantics, const std::optional<TqzCodeAssistProgram>& program,
    const QStringList& reserveWords)
{
    std::optional<TqzCodeAssistList> list;
    if (context.Keywords && program && !program->IsNew &&
        (program->ObjType == otProcedure || program->ObjType == otFunction ||
         program->ObjType == otPackageBody)) {
        list = EmptyObjectList();
        AddArguments(*list, connection.DBVer, lengthSemantics, *program);
    }

    OpenDictionaryQuery(*m_query, BuildObjectListSQL(connection.DBVer, connection.DBAMode),
                        {{"OWNER", context.Owner}});
    if (!m_query->eof() && !list)
        list = EmptyObjectList();
    for (; !m_query->eof(); m_query->next()) {
        const QString type = m_query->fields(1).asString();
        list->Items.push_back({m_query->fields(0).asString(), type, CodeAssistObjectImage(type)});
    }

    if (context.Keywords) {
        if (!list)
            list = EmptyObjectList();
        for (const QString& word : reserveWords)
            list->Items.push_back({word, QStringLiteral("KEYWORD"), kImageKeyword});
    }
    return list;
}

void TqzCodeAssistListBuilder::AddArguments(TqzCodeAssistList& list, int dbVer,
                                            const QString& lengthSemantics,
                                            const TqzCodeAssistProgram& program)
{
    const bool packageBody = program.ObjType == otPackageBody;
    OpenDictionaryQuery(
        *m_query, ArgumentListSQL(dbVer, packageBody),
        {{"OWNER", program.Schema}, {packageBody ? "PACKAGE_NAME" : "PROGRAM_NAME", program.Name}});
    // An argument's length is its character length, and it has no semantics of its own.
    for (; !m_query->eof(); m_query->next()) {
        const QString dataType = m_query->fields(1).asString();
        const QVariant length = m_query->fields(3).value();
        list.Items.push_back(
            {m_query->fields(0).asString(),
             TypeText(dataType,
                      FormatColumnSize(dataType, length, m_query->fields(4).value(),
                                       m_query->fields(5).value(), length, QString(), lengthSemantics)),
             ArgumentImage(m_query->fields(2).asString())});
    }
}

QStringList TqzCodeAssistListBuilder::PrimaryKeyColumns(const QString& owner, const QString& name)
{
    if (!m_keyQuery || m_keyQuery->connection() != m_query->connection()) {
        m_keyQuery = std::make_unique<TqzQuery>();
        m_keyQuery->setConnection(m_query->connection());
    }
    QStringList columns;
    OpenDictionaryQuery(*m_keyQuery, kPrimaryKeySQL, {{"OWNER", owner}, {"NAME", name}});
    for (; !m_keyQuery->eof(); m_keyQuery->next())
        columns << m_keyQuery->fields(0).asString();
    m_keyQuery->close();
    return columns;
}
