// DDL entry of the sample database (pending work commits first, as on Oracle) and the
// Oracle column types as the DDL interpreter stores them.

#include "platform/db/sample/samplesession.h"

#include "platform/db/sample/sampleerrors.h"

namespace sample {

namespace {

using qzdb::OraType;

struct TypeInfo
{
    SqlType type;
    QString sqliteType;
    bool hasPrecision = false;
    bool hasScale = false;
};

TypeInfo columnType(const ColumnDeclaration& c)
{
    TypeInfo info;
    const QString& n = c.typeName;
    auto err = [&](int code, const QString& text) { return OraError(code, text, c.pos + 1); };
    SqlType& t = info.type;
    if (n == QLatin1String("VARCHAR2") || n == QLatin1String("VARCHAR") || n == QLatin1String("NVARCHAR2")) {
        if (c.length < 0)
            throw err(906, QStringLiteral("missing left parenthesis"));
        if (c.length < 1 || c.length > 4000)
            throw err(910, QStringLiteral("specified length too long for its datatype"));
        const bool national = n == QLatin1String("NVARCHAR2");
        t.type = national ? OraType::NVarchar2 : OraType::Varchar2;
        t.charLength = c.length;
        t.charSemantics = c.charUnits || national;
        t.byteSize = national ? c.length * 2 : (c.charUnits ? std::min(4000, c.length * 4) : c.length);
        t.precision = 0;
        t.scale = 0;
        info.sqliteType = QStringLiteral("TEXT");
    } else if (n == QLatin1String("CHAR") || n == QLatin1String("NCHAR")) {
        const int length = c.length < 0 ? 1 : c.length;
        if (length < 1 || length > 2000)
            throw err(910, QStringLiteral("specified length too long for its datatype"));
        const bool national = n == QLatin1String("NCHAR");
        t.type = national ? OraType::NChar : OraType::Char;
        t.charLength = length;
        t.charSemantics = c.charUnits || national;
        t.byteSize = national ? length * 2 : (c.charUnits ? std::min(2000, length * 4) : length);
        t.precision = 0;
        t.scale = 0;
        info.sqliteType = QStringLiteral("TEXT COLLATE RTRIM");
    } else if (n == QLatin1String("NUMBER") || n == QLatin1String("INTEGER") || n == QLatin1String("INT") ||
               n == QLatin1String("SMALLINT") || n == QLatin1String("DECIMAL") ||
               n == QLatin1String("NUMERIC")) {
        t = SqlType::number();
        if (n != QLatin1String("NUMBER")) {
            t.precision = c.length > 0 ? c.length : 0;
            t.scale = c.scale >= 0 ? c.scale : 0;
            info.hasScale = true;
            info.hasPrecision = c.length > 0;
        } else if (c.length > 0) {
            if (c.length > 38)
                throw err(1727, QStringLiteral("numeric precision specifier is out of range (1 to 38)"));
            t.precision = c.length;
            t.scale = c.scale == -1 ? 0 : c.scale;
            if (t.scale < -84 || t.scale > 127)
                throw err(1728, QStringLiteral("numeric scale specifier is out of range (-84 to 127)"));
            info.hasPrecision = info.hasScale = true;
        } else if (c.precision == 38) {
            t.scale = c.scale >= 0 ? c.scale : -127;
            info.hasScale = c.scale >= 0;
        }
        info.sqliteType = QStringLiteral("NUMERIC");
    } else if (n == QLatin1String("FLOAT")) {
        t = SqlType::number(c.length > 0 ? c.length : 126, -127);
        t.type = OraType::Float;
        info.hasPrecision = true;
        info.sqliteType = QStringLiteral("REAL");
    } else if (n == QLatin1String("BINARY_DOUBLE") || n == QLatin1String("BINARY_FLOAT")) {
        t = SqlType::number(0, 0);
        t.type = n == QLatin1String("BINARY_DOUBLE") ? OraType::BinaryDouble : OraType::BinaryFloat;
        t.byteSize = n == QLatin1String("BINARY_DOUBLE") ? 8 : 4;
        info.sqliteType = QStringLiteral("REAL");
    } else if (n == QLatin1String("DATE")) {
        t = SqlType::date();
        info.sqliteType = QStringLiteral("TEXT");
    } else if (n == QLatin1String("TIMESTAMP") || n == QLatin1String("TIMESTAMP WITH TIME ZONE") ||
               n == QLatin1String("TIMESTAMP WITH LOCAL TIME ZONE")) {
        t = SqlType::date();
        t.type = n == QLatin1String("TIMESTAMP")                  ? OraType::Timestamp
                 : n == QLatin1String("TIMESTAMP WITH TIME ZONE") ? OraType::TimestampTz
                                                                  : OraType::TimestampLtz;
        t.byteSize = t.type == OraType::TimestampTz ? 13 : 11;
        t.scale = c.length >= 0 ? c.length : 6;
        info.sqliteType = QStringLiteral("TEXT");
    } else if (n == QLatin1String("CLOB") || n == QLatin1String("NCLOB") || n == QLatin1String("LONG")) {
        t.type = n == QLatin1String("CLOB") ? OraType::Clob
                                            : (n == QLatin1String("NCLOB") ? OraType::NClob : OraType::Long);
        t.byteSize = n == QLatin1String("LONG") ? 0 : 4000;
        t.precision = 0;
        t.scale = 0;
        info.sqliteType = QStringLiteral("TEXT");
    } else if (n == QLatin1String("BLOB") || n == QLatin1String("LONG RAW")) {
        t.type = n == QLatin1String("BLOB") ? OraType::Blob : OraType::LongRaw;
        t.byteSize = n == QLatin1String("BLOB") ? 4000 : 0;
        t.precision = 0;
        t.scale = 0;
        info.sqliteType = QStringLiteral("BLOB");
    } else if (n == QLatin1String("RAW")) {
        if (c.length < 0)
            throw err(906, QStringLiteral("missing left parenthesis"));
        if (c.length < 1 || c.length > 2000)
            throw err(910, QStringLiteral("specified length too long for its datatype"));
        t.type = OraType::Raw;
        t.byteSize = c.length;
        t.precision = 0;
        t.scale = 0;
        info.sqliteType = QStringLiteral("BLOB");
    } else if (n == QLatin1String("INTERVAL DAY TO SECOND") || n == QLatin1String("INTERVAL YEAR TO MONTH")) {
        if (c.length < 0 || c.length > 9)
            throw err(30088, QStringLiteral("datetime/interval precision is out of range"));
        if (c.scale < 0 || c.scale > 9)
            throw err(30088, QStringLiteral("datetime/interval precision is out of range"));
        const bool days = n == QLatin1String("INTERVAL DAY TO SECOND");
        t.type = days ? OraType::IntervalDS : OraType::IntervalYM;
        t.byteSize = days ? 11 : 5;
        t.precision = c.length;
        t.scale = c.scale;
        info.hasPrecision = info.hasScale = true;
        info.sqliteType = QStringLiteral("TEXT");
    } else if (n == QLatin1String("INTERVAL") || n == QLatin1String("ROWID") ||
               n == QLatin1String("UROWID") || n == QLatin1String("XMLTYPE") || n == QLatin1String("BFILE") ||
               n == QLatin1String("MLSLABEL")) {
        throw Unimplemented(QStringLiteral("column type ") + n, c.pos + 1);
    } else {
        throw err(902, QStringLiteral("invalid datatype"));
    }
    return info;
}

} // namespace

ColumnTypeInfo ResolveColumnType(const ColumnDeclaration& column)
{
    const TypeInfo info = columnType(column);
    return {info.type, info.sqliteType, info.hasPrecision, info.hasScale};
}

void ExecuteDdl(SampleSession& session, const Statement& statement)
{
    // Pending work commits even when the DDL then fails.
    session.commit();
    switch (statement.type) {
    case StatementType::Other:
        if (!statement.text.isEmpty()) {
            ExecuteInterpretedDdl(session, statement.text);
            return;
        }
        [[fallthrough]];
    default:
        session.commit();
        throw Unimplemented(QStringLiteral("statement"));
    }
}

} // namespace sample
