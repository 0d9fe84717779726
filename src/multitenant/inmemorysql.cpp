#include "multitenant/inmemorysql.h"

#include "common/qzobjtype.h"
#include "common/qzsqlclause.h"
#include "common/qzsub.h"

#include <QStringList>

namespace {

// The integer and the fraction digits of a decimal text; false when it is not a number.
bool ParseDecimal(const QString& text, bool& negative, QString& whole, QString& fraction)
{
    QString t = text.trimmed();
    negative = t.startsWith(QLatin1Char('-'));
    if (negative || t.startsWith(QLatin1Char('+')))
        t = t.mid(1);
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    whole = dot < 0 ? t : t.left(dot);
    fraction = dot < 0 ? QString() : t.mid(dot + 1);
    if (whole.isEmpty() && fraction.isEmpty())
        return false;
    for (const QString& part : {whole, fraction})
        for (QChar c : part)
            if (!c.isDigit())
                return false;
    return true;
}

// value = mantissa / 10^scale, exact for the counts the views return.
struct Decimal
{
    __int128 Mantissa = 0;
    int Scale = 0;
};

Decimal ReadDecimal(const QString& text)
{
    bool negative = false;
    QString whole, fraction;
    Decimal d;
    if (!ParseDecimal(text, negative, whole, fraction))
        return d;
    fraction = fraction.left(18);
    const QString digits = (whole + fraction).right(36);
    for (QChar c : digits)
        d.Mantissa = d.Mantissa * 10 + (c.unicode() - '0');
    d.Scale = static_cast<int>(fraction.size());
    if (negative)
        d.Mantissa = -d.Mantissa;
    return d;
}

__int128 Pow10(int n)
{
    __int128 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// numerator / denominator rounded half away from zero.
__int128 DivRound(__int128 numerator, __int128 denominator)
{
    const bool negative = (numerator < 0) != (denominator < 0);
    if (numerator < 0)
        numerator = -numerator;
    if (denominator < 0)
        denominator = -denominator;
    const __int128 q = (numerator * 2 + denominator) / (denominator * 2);
    return negative ? -q : q;
}

// A fixed-point value of the given decimals with thousands separators when grouped.
QString FormatFixed(__int128 scaled, int decimals, bool grouped)
{
    const bool negative = scaled < 0;
    if (negative)
        scaled = -scaled;
    QString digits;
    do {
        digits.prepend(QChar(static_cast<char16_t>('0' + static_cast<int>(scaled % 10))));
        scaled /= 10;
    } while (scaled > 0);
    while (digits.size() <= decimals)
        digits.prepend(QLatin1Char('0'));
    QString whole = digits.left(digits.size() - decimals);
    const QString fraction = digits.right(decimals);
    if (grouped)
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, QLatin1Char(','));
    QString out = negative ? QStringLiteral("-") + whole : whole;
    if (decimals > 0)
        out += QLatin1Char('.') + fraction;
    return out;
}

QString Join(std::initializer_list<const char*> pieces)
{
    QString s;
    for (const char* p : pieces)
        s += QString::fromUtf8(p);
    return s;
}

const QString kSearchSegment = QStringLiteral(" WHERE UPPER( SEGMENT_NAME ) LIKE UPPER( :S_OBJ_NAME )");
const QString kSearchObject = QStringLiteral(" WHERE UPPER( OBJECT_NAME ) LIKE UPPER( :S_OBJ_NAME )");

} // namespace

TImSizeUnit GetSizeUnit(const QString& unit)
{
    const qint64 k = 1024;
    if (unit == QLatin1String("TB"))
        return {k * k * k * k, 2};
    if (unit == QLatin1String("GB"))
        return {k * k * k, 2};
    if (unit == QLatin1String("MB"))
        return {k * k, 2};
    if (unit == QLatin1String("B"))
        return {1, 0};
    return {k, 2};
}

QString FormatImSize(const QString& bytes, const TImSizeUnit& unit)
{
    const Decimal d = ReadDecimal(bytes);
    // bytes / divisor in units of 10^-decimals.
    const __int128 scaled = DivRound(d.Mantissa * Pow10(unit.Decimals), Pow10(d.Scale) * unit.Divisor);
    return FormatFixed(scaled, unit.Decimals, true);
}

QString FormatImUsage(const QString& used, const QString& allocated)
{
    const Decimal u = ReadDecimal(used);
    const Decimal a = ReadDecimal(allocated);
    __int128 scaled = 0;
    if (a.Mantissa != 0)
        scaled = DivRound(u.Mantissa * Pow10(a.Scale) * 10000, a.Mantissa * Pow10(u.Scale));
    return FormatFixed(scaled, 2, false) + QStringLiteral(" %");
}

QString InMemoryAreaSQL(bool containerRoot)
{
    const QString root = containerRoot ? QStringLiteral(" WHERE CON_ID IN (0,1)") : QString();
    return QStringLiteral(" SELECT 'TOTAL SIZE' AS \"F_CAPTION\" , SUM(ALLOC_BYTES) AS \"F_ALLOC_SIZE\" , "
                          "SUM(USED_BYTES)  AS \"F_USED_SIZE\" , SUM((ALLOC_BYTES - USED_BYTES)) AS "
                          "\"F_FREE_SIZE\" , '' AS \"F_POPULATE_STATUS\" FROM V$INMEMORY_AREA") +
           root +
           Join({" UNION ALL", " SELECT DISTINCT", " POOL", " , ALLOC_BYTES AS \"F_ALLOC_SIZE\"",
                 " , USED_BYTES  AS \"F_USED_SIZE\"", " ,(ALLOC_BYTES - USED_BYTES) AS \"F_FREE_SIZE\"",
                 " , POPULATE_STATUS", " FROM", " V$INMEMORY_AREA"}) +
           root + QStringLiteral(" ORDER BY 1");
}

QString InMemoryParamsSQL()
{
    return QStringLiteral(" SELECT P.NUM, P.NAME, P.VALUE, P.ISSYS_MODIFIABLE, P.DESCRIPTION , P.TYPE, "
                          "SP.VALUE AS \"SP_VALUE\" FROM V$PARAMETER P LEFT JOIN V$SPPARAMETER SP ON "
                          "P.NAME = SP.NAME WHERE P.NAME LIKE '%inmemory%'");
}

QString ImSegmentSQL(bool search)
{
    // A segment of no bytes has no rate rather than failing the page on a division by zero.
    return QStringLiteral(
               " SELECT SEGMENT_NAME AS \"OBJECT_NAME\" , PARTITION_NAME AS \"SUBOBJECT_NAME\" , OWNER , "
               "SEGMENT_TYPE AS \"OBJECT_TYPE\" , INMEMORY_PRIORITY , INMEMORY_COMPRESSION , "
               "NVL(TO_CHAR(100 - INMEMORY_SIZE / NULLIF(BYTES, 0) * 100 , '9990.00'),'    0.00')  AS "
               "\"COMPRESS_RATE\" , NVL(INMEMORY_SIZE , 0) AS \"INMEMORY_SIZE\" , NVL(BYTES, 0) AS \"BYTES\" "
               ", NVL(BYTES_NOT_POPULATED, 0) AS \"BYTES_NOT_POPULATED\" , NVL(POPULATE_STATUS, 'NONE') AS "
               "\"POPULATE_STATUS\" , PDB.NAME AS \"PDB_NAME\" FROM V$IM_SEGMENTS IMS LEFT JOIN V$PDBS PDB "
               "ON IMS.CON_ID = PDB.CON_ID") +
           (search ? kSearchSegment : QString()) +
           QStringLiteral(" ORDER BY INMEMORY_SIZE DESC, OBJECT_TYPE ASC");
}

QString ImcuSQL(bool search)
{
    return QStringLiteral(" SELECT OBJ.OBJECT_NAME , OBJ.SUBOBJECT_NAME , OBJ.OWNER , OBJ.OBJECT_TYPE , "
                          "TSP.NAME AS \"TSNAME\" , ALLOCATED_LEN , NUM_ROWS , NUM_COLS , PDB.NAME AS "
                          "\"PDB_NAME\" FROM V$IM_HEADER I LEFT JOIN V$PDBS PDB ON I.CON_ID = PDB.CON_ID "
                          "INNER JOIN ") +
           Join({"CDB_OBJECTS", " OBJ", " ON I.OBJD   = OBJ.OBJECT_ID", " LEFT JOIN V$TABLESPACE TSP",
                 " ON I.CON_ID = TSP.CON_ID AND I.TSN = TSP.TS#"}) +
           (search ? kSearchObject : QString()) +
           Join({" ORDER BY", " OBJECT_TYPE, OBJECT_NAME, SUBOBJECT_NAME"});
}

QString ImObjectSQL(bool search)
{
    const QString sql = Join(
        {" SELECT X.OBJECT_NAME , X.SUBOBJECT_NAME , X.OWNER , X.OBJECT_TYPE , X.INMEMORY_PRIORITY , "
         "X.INMEMORY_COMPRESSION , X.INMEMORY_DISTRIBUTE , X.INMEMORY_DUPLICATE , PDB.NAME AS \"PDB_NAME\" "
         "FROM (",
         // tables, less the container tables of materialized views
         " SELECT", " ALO.OBJECT_NAME", " , ALO.SUBOBJECT_NAME", " , ALO.OWNER", " , ALO.OBJECT_TYPE",
         " , TBL.INMEMORY_PRIORITY", " , TBL.INMEMORY_COMPRESSION", " , TBL.INMEMORY_DISTRIBUTE",
         " , TBL.INMEMORY_DUPLICATE", " , TBL.CON_ID", " FROM", " CDB_TABLES TBL",
         " LEFT JOIN CDB_OBJECTS ALO",
         " ON  TBL.CON_ID = ALO.CON_ID AND TBL.OWNER = ALO.OWNER AND TBL.TABLE_NAME = ALO.OBJECT_NAME",
         " WHERE 0 = 0", " AND TBL.INMEMORY = 'ENABLED'", " AND ALO.OBJECT_NAME NOT LIKE 'BIN$%'", " MINUS",
         " SELECT", " T.TABLE_NAME AS \"OBJECT_NAME\"", " , '' AS \"SUBOBJECT_NAME\"",
         " , T.OWNER AS \"OWNER\"", " , 'TABLE' AS \"OBJECT_TYPE\"", " , T.INMEMORY_PRIORITY",
         " , T.INMEMORY_COMPRESSION", " , T.INMEMORY_DISTRIBUTE", " , T.INMEMORY_DUPLICATE", " , T.CON_ID",
         " FROM", " CDB_TABLES T", " INNER JOIN CDB_MVIEWS MTV",
         " ON T.CON_ID = MTV.CON_ID AND T.OWNER = MTV.OWNER AND T.TABLE_NAME = MTV.MVIEW_NAME",
         " WHERE 0 = 0", " AND T.INMEMORY = 'ENABLED'", " AND T.TABLE_NAME NOT LIKE 'BIN$%'", " UNION ALL",
         // partitions without subpartitions, then subpartitions
         " SELECT", " ALO.OBJECT_NAME", " , ALO.SUBOBJECT_NAME", " , ALO.OWNER", " , ALO.OBJECT_TYPE",
         " , PT.INMEMORY_PRIORITY", " , PT.INMEMORY_COMPRESSION", " , PT.INMEMORY_DISTRIBUTE",
         " , PT.INMEMORY_DUPLICATE", " , PT.CON_ID", " FROM", " CDB_TAB_PARTITIONS PT",
         " LEFT JOIN CDB_OBJECTS ALO", " ON  PT.CON_ID = ALO.CON_ID AND PT.TABLE_OWNER = ALO.OWNER",
         " AND PT.TABLE_NAME = ALO.OBJECT_NAME AND PT.PARTITION_NAME = ALO.SUBOBJECT_NAME", " WHERE 0 = 0",
         " AND PT.SUBPARTITION_COUNT = 0", " AND PT.INMEMORY = 'ENABLED'",
         " AND ALO.OBJECT_NAME NOT LIKE 'BIN$%'", " UNION ALL", " SELECT", " ALO.OBJECT_NAME",
         " , ALO.SUBOBJECT_NAME", " , ALO.OWNER", " , ALO.OBJECT_TYPE", " , SPT.INMEMORY_PRIORITY",
         " , SPT.INMEMORY_COMPRESSION", " , SPT.INMEMORY_DISTRIBUTE", " , SPT.INMEMORY_DUPLICATE",
         " , SPT.CON_ID", " FROM", " CDB_TAB_SUBPARTITIONS SPT", " LEFT JOIN CDB_OBJECTS ALO",
         " ON  SPT.CON_ID = ALO.CON_ID AND SPT.TABLE_OWNER = ALO.OWNER",
         " AND SPT.TABLE_NAME = ALO.OBJECT_NAME AND SPT.SUBPARTITION_NAME = ALO.SUBOBJECT_NAME",
         " WHERE 0 = 0", " AND SPT.INMEMORY = 'ENABLED'", " AND ALO.OBJECT_NAME NOT LIKE 'BIN$%'",
         " UNION ALL",
         // tablespaces whose default is In-Memory
         " SELECT", " TBS.TABLESPACE_NAME", " , '' AS \"SUBOBJECT_NAME\"", " , '' AS \"OWNER\"",
         " , 'TABLESPACE' AS \"OBJECT_TYPE\"", " , TBS.DEF_INMEMORY_PRIORITY",
         " , TBS.DEF_INMEMORY_COMPRESSION", " , TBS.DEF_INMEMORY_DISTRIBUTE", " , TBS.DEF_INMEMORY_DUPLICATE",
         " , TBS.CON_ID", " FROM", " CDB_TABLESPACES TBS", " WHERE 0 = 0",
         " AND TBS.DEF_INMEMORY = 'ENABLED'", " ) X", " LEFT JOIN V$PDBS PDB ON X.CON_ID = PDB.CON_ID"});
    return sql + (search ? kSearchObject : QString()) +
           QStringLiteral(" ORDER BY OBJECT_TYPE ASC, OBJECT_NAME ASC");
}

QString ImSearchValue(const QString& text)
{
    const QString trimmed = TrimWhiteSpace(text);
    return trimmed.isEmpty() ? QString() : QLatin1Char('%') + trimmed + QLatin1Char('%');
}

QString ImModifiableText(const QString& issysModifiable)
{
    if (issysModifiable == QLatin1String("IMMEDIATE"))
        return QStringLiteral("可能");
    if (issysModifiable == QLatin1String("DEFERRED"))
        return QStringLiteral("遅延");
    if (issysModifiable == QLatin1String("FALSE"))
        return QStringLiteral("不可");
    return issysModifiable;
}

bool ImParamNeedsRestart(const QString& name)
{
    return name == QLatin1String("inmemory_size");
}

QString ImParamChangeSQL(const QString& name, const QString& value, const QString& type,
                         const QString& modifiable)
{
    QString sql = AlterSystemSetStatement(name, value, type, modifiable);
    if (ImParamNeedsRestart(name))
        sql += QStringLiteral(" SCOPE=SPFILE");
    return sql;
}

QString ImCancellationSQL(int objectType, const QString& owner, const QString& name, const QString& part,
                          bool materializedView)
{
    const QString object = QuoteIdentifier(owner) + QLatin1Char('.') + QuoteIdentifier(name);
    const QString head =
        materializedView ? QStringLiteral("ALTER MATERIALIZED VIEW ") : QStringLiteral("ALTER TABLE ");
    switch (objectType) {
    case otTable:
        return head + object + QStringLiteral(" NO INMEMORY");
    case otMaterializedView:
        return QStringLiteral("ALTER MATERIALIZED VIEW ") + object + QStringLiteral(" NO INMEMORY");
    case otTablespace:
        return QStringLiteral("ALTER TABLESPACE ") + QuoteIdentifier(name) +
               QStringLiteral(" DEFAULT NO INMEMORY");
    case otTablePartition:
        return head + object + QStringLiteral(" MODIFY PARTITION ") + QuoteIdentifier(part) +
               QStringLiteral(" NO INMEMORY");
    case otTableSubpartition:
        return head + object + QStringLiteral(" MODIFY SUBPARTITION ") + QuoteIdentifier(part) +
               QStringLiteral(" NO INMEMORY");
    default:
        return QString();
    }
}
