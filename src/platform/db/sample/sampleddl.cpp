// DDL of the sample database: catalog rows and SQLite objects change in one transaction,
// after pending work was committed (Oracle commits before and after every DDL).

#include "platform/db/sample/samplesession.h"

#include "platform/db/sample/sampleerrors.h"
#include "platform/db/sample/samplefunctions.h"

#include <QHash>
#include <QSet>

#include <sqlite3.h>

namespace sample {

namespace {

using qzdb::OraType;

class Sql
{
public:
    Sql(sqlite3* db, const char* text) : m_db(db)
    {
        if (sqlite3_prepare_v2(db, text, -1, &m_stmt, nullptr) != SQLITE_OK)
            fail();
    }
    ~Sql() { sqlite3_finalize(m_stmt); }
    Sql& bind(int i, const QString& v)
    {
        if (v.isNull()) {
            sqlite3_bind_null(m_stmt, i);
        } else {
            const QByteArray u = v.toUtf8();
            sqlite3_bind_text(m_stmt, i, u.constData(), u.size(), SQLITE_TRANSIENT);
        }
        return *this;
    }
    Sql& bind(int i, qint64 v)
    {
        sqlite3_bind_int64(m_stmt, i, v);
        return *this;
    }
    Sql& bindNull(int i)
    {
        sqlite3_bind_null(m_stmt, i);
        return *this;
    }
    bool step()
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            fail();
        return false;
    }
    qint64 integer(int i) const { return sqlite3_column_int64(m_stmt, i); }

private:
    [[noreturn]] void fail()
    {
        throw OraError(600, QStringLiteral("internal error code, arguments: [sample ddl], [%1]")
                                .arg(QString::fromUtf8(sqlite3_errmsg(m_db))));
    }
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

void checkLength(const SampleDatabase& db, const QString& name, int pos)
{
    const QStringList parts = db.knobs().version.split(QLatin1Char('.'));
    const int major = parts.value(0).toInt(), minor = parts.value(1).toInt();
    const int limit = (major > 12 || (major == 12 && minor >= 2)) ? 128 : 30;
    if (name.toUtf8().size() > limit)
        throw OraError(972, QStringLiteral("identifier is too long"), pos + 1);
}

struct TypeInfo
{
    SqlType type;
    QString sqliteType;
    bool hasPrecision = false;
    bool hasScale = false;
};

TypeInfo columnType(const ColumnSpec& c)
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
    } else if (n == QLatin1String("NUMBER") || n == QLatin1String("INTEGER") || n == QLatin1String("INT")
               || n == QLatin1String("SMALLINT") || n == QLatin1String("DECIMAL") || n == QLatin1String("NUMERIC")) {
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
    } else if (n == QLatin1String("TIMESTAMP")) {
        t = SqlType::date();
        t.type = OraType::Timestamp;
        t.byteSize = 11;
        t.scale = c.length >= 0 ? c.length : 6;
        info.sqliteType = QStringLiteral("TEXT");
    } else if (n == QLatin1String("CLOB") || n == QLatin1String("NCLOB") || n == QLatin1String("LONG")) {
        t.type = n == QLatin1String("CLOB") ? OraType::Clob : (n == QLatin1String("NCLOB") ? OraType::NClob : OraType::Long);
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
    } else if (n == QLatin1String("INTERVAL") || n == QLatin1String("ROWID") || n == QLatin1String("UROWID")
               || n == QLatin1String("XMLTYPE") || n == QLatin1String("BFILE") || n == QLatin1String("MLSLABEL")) {
        throw Unimplemented(QStringLiteral("column type ") + n, c.pos + 1);
    } else {
        throw err(902, QStringLiteral("invalid datatype"));
    }
    return info;
}

QString typeText(const SqlType& t)
{
    return t.name();
}

void createTable(SampleSession& session, const Statement& st)
{
    SampleDatabase& db = session.database();
    const SessionContext& ctx = session.context();
    const QString owner = st.target->schema.isEmpty() ? ctx.schema : st.target->schema;
    const QString name = st.target->name;
    checkLength(db, name, st.target->pos);
    if (!db.userExists(owner))
        throw OraError(1918, QStringLiteral("user '%1' does not exist").arg(owner), st.target->pos + 1);
    if (owner != ctx.userName && !ctx.isDba)
        throw OraError(1031, QStringLiteral("insufficient privileges"), st.target->pos + 1);
    std::vector<TypeInfo> types;
    QSet<QString> names;
    for (const ColumnSpec& c : st.columns) {
        checkLength(db, c.name, c.pos);
        if (names.contains(c.name))
            throw OraError(957, QStringLiteral("duplicate column name"), c.pos + 1);
        names.insert(c.name);
        types.push_back(columnType(c));
        if (c.defaultValue)
            ParseExpression(c.defaultText);
    }
    int primaryKeys = 0;
    for (const ColumnSpec& c : st.columns)
        primaryKeys += c.primaryKey ? 1 : 0;
    if (primaryKeys > 1)
        throw OraError(2260, QStringLiteral("table can have only one primary key"));

    session.beginDdl();
    bool done = false;
    try {
        sqlite3* conn = session.connection();
        {
            Sql exists(conn, "SELECT 1 FROM \"SYS$OBJ\" WHERE OWNER = ? AND NAME = ? AND NAMESPACE = 1");
            exists.bind(1, owner).bind(2, name);
            if (exists.step())
                throw OraError(955, QStringLiteral("name is already used by an existing object"), st.target->pos + 1);
        }
        const qint64 objectId = db.nextObjectId(conn);
        const QString now = CanonicalDate(ctx.statementTime);
        Sql obj(conn, "INSERT INTO \"SYS$OBJ\"(OBJ_ID, OWNER, NAME, TYPE, NAMESPACE, CREATED, LAST_DDL_TIME) "
                      "VALUES(?, ?, ?, 'TABLE', 1, ?, ?)");
        obj.bind(1, objectId).bind(2, owner).bind(3, name).bind(4, now).bind(5, now).step();
        QStringList columnSql;
        QStringList indexes;
        for (size_t i = 0; i < st.columns.size(); ++i) {
            const ColumnSpec& c = st.columns[i];
            const SqlType& t = types[i].type;
            Sql col(conn, "INSERT INTO \"SYS$COL\"(OBJ_ID, COL_ID, NAME, DATA_TYPE, TYPE_CODE, DATA_LENGTH, DATA_PRECISION, "
                          "DATA_SCALE, CHAR_LENGTH, CHAR_USED, NULLABLE, DATA_DEFAULT) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            col.bind(1, objectId).bind(2, static_cast<qint64>(i + 1)).bind(3, c.name).bind(4, typeText(t));
            col.bind(5, static_cast<qint64>(t.type)).bind(6, static_cast<qint64>(t.byteSize));
            if (types[i].hasPrecision || t.type == OraType::Float)
                col.bind(7, static_cast<qint64>(t.precision));
            else
                col.bindNull(7);
            if (types[i].hasScale || (t.type == OraType::Number && t.scale != -127)
                || t.type == OraType::Timestamp)
                col.bind(8, static_cast<qint64>(t.scale));
            else
                col.bindNull(8);
            col.bind(9, static_cast<qint64>(t.isCharacter() && t.type != OraType::Clob && t.type != OraType::Long ? t.charLength : 0));
            col.bind(10, t.isCharacter() && t.type != OraType::Clob && t.type != OraType::Long
                             ? (t.charSemantics ? QStringLiteral("C") : QStringLiteral("B"))
                             : QString());
            col.bind(11, c.notNull ? QStringLiteral("N") : QStringLiteral("Y"));
            col.bind(12, c.defaultValue ? c.defaultText : QString());
            col.step();
            QString def = SqliteQuote(c.name) + QLatin1Char(' ') + types[i].sqliteType;
            if (c.notNull) {
                def += QStringLiteral(" NOT NULL");
                Sql con(conn, "INSERT INTO \"SYS$CON\"(OWNER, NAME, TYPE, OBJ_ID, COLUMNS, SEARCH_CONDITION) VALUES(?, ?, 'C', ?, ?, ?)");
                con.bind(1, owner).bind(2, db.nextConstraintName(conn)).bind(3, objectId).bind(4, c.name);
                con.bind(5, QStringLiteral("\"%1\" IS NOT NULL").arg(c.name)).step();
            }
            columnSql << def;
            if (c.primaryKey || c.unique) {
                const QString conName = db.nextConstraintName(conn);
                Sql con(conn, "INSERT INTO \"SYS$CON\"(OWNER, NAME, TYPE, OBJ_ID, COLUMNS) VALUES(?, ?, ?, ?, ?)");
                con.bind(1, owner).bind(2, conName).bind(3, c.primaryKey ? QStringLiteral("P") : QStringLiteral("U"));
                con.bind(4, objectId).bind(5, c.name).step();
                indexes << QStringLiteral("CREATE UNIQUE INDEX %1 ON %2(%3)")
                               .arg(SqliteQuote(QStringLiteral("I%1_%2").arg(objectId).arg(conName)),
                                    SqliteQuote(QStringLiteral("O%1").arg(objectId)), SqliteQuote(c.name));
            }
        }
        ExecSqlite(conn, QStringLiteral("CREATE TABLE %1(%2)")
                             .arg(SqliteQuote(QStringLiteral("O%1").arg(objectId)), columnSql.join(QStringLiteral(", "))));
        for (const QString& index : std::as_const(indexes))
            ExecSqlite(conn, index);
        done = true;
    } catch (...) {
        session.endDdl(false);
        throw;
    }
    session.endDdl(done);
}

void dropTable(SampleSession& session, const Statement& st)
{
    const SessionContext& ctx = session.context();
    const QString owner = st.target->schema.isEmpty() ? ctx.schema : st.target->schema;
    session.beginDdl();
    try {
        sqlite3* conn = session.connection();
        qint64 objectId = 0;
        {
            Sql find(conn, "SELECT OBJ_ID FROM \"SYS$OBJ\" WHERE OWNER = ? AND NAME = ? AND TYPE = 'TABLE'");
            find.bind(1, owner).bind(2, st.target->name);
            if (!find.step())
                throw OraError(942, QStringLiteral("table or view does not exist"), st.target->pos + 1);
            objectId = find.integer(0);
        }
        if (owner != ctx.userName && !ctx.isDba)
            throw OraError(1031, QStringLiteral("insufficient privileges"), st.target->pos + 1);
        for (const char* sql : {"DELETE FROM \"SYS$COL\" WHERE OBJ_ID = ?", "DELETE FROM \"SYS$CON\" WHERE OBJ_ID = ?",
                                "DELETE FROM \"SYS$TABPRIV\" WHERE OBJ_ID = ?", "DELETE FROM \"SYS$OBJ\" WHERE OBJ_ID = ?"}) {
            Sql del(conn, sql);
            del.bind(1, objectId).step();
        }
        ExecSqlite(conn, QStringLiteral("DROP TABLE %1").arg(SqliteQuote(QStringLiteral("O%1").arg(objectId))));
    } catch (...) {
        session.endDdl(false);
        throw;
    }
    session.endDdl(true);
}

// DROP of the other object kinds: each kind's own "does not exist" error, as the drop
// actions read them. Objects of these kinds that do exist cannot be dropped yet.
void dropObject(SampleSession& session, const Statement& st)
{
    const SessionContext& ctx = session.context();
    const QString& kind = st.objectKind;
    const QString name = st.target->name;
    const bool isPublic = kind.startsWith(QLatin1String("PUBLIC "));
    const QString owner = isPublic ? QStringLiteral("PUBLIC") : (st.target->schema.isEmpty() ? ctx.schema : st.target->schema);
    const int pos = st.target->pos + 1;
    static const QHash<QString, QString> catalogType = {
        {QStringLiteral("INDEX"), QStringLiteral("INDEX")}, {QStringLiteral("VIEW"), QStringLiteral("VIEW")},
        {QStringLiteral("SEQUENCE"), QStringLiteral("SEQUENCE")}, {QStringLiteral("SYNONYM"), QStringLiteral("SYNONYM")},
        {QStringLiteral("PUBLIC SYNONYM"), QStringLiteral("SYNONYM")}, {QStringLiteral("CLUSTER"), QStringLiteral("CLUSTER")},
        {QStringLiteral("TRIGGER"), QStringLiteral("TRIGGER")}, {QStringLiteral("PROCEDURE"), QStringLiteral("PROCEDURE")},
        {QStringLiteral("FUNCTION"), QStringLiteral("FUNCTION")}, {QStringLiteral("PACKAGE"), QStringLiteral("PACKAGE")},
        {QStringLiteral("PACKAGE BODY"), QStringLiteral("PACKAGE BODY")}, {QStringLiteral("TYPE"), QStringLiteral("TYPE")},
        {QStringLiteral("TYPE BODY"), QStringLiteral("TYPE BODY")}, {QStringLiteral("LIBRARY"), QStringLiteral("LIBRARY")},
        {QStringLiteral("JAVA SOURCE"), QStringLiteral("JAVA SOURCE")}, {QStringLiteral("JAVA CLASS"), QStringLiteral("JAVA CLASS")},
        {QStringLiteral("JAVA RESOURCE"), QStringLiteral("JAVA RESOURCE")},
        {QStringLiteral("MATERIALIZED VIEW"), QStringLiteral("MATERIALIZED VIEW")},
        {QStringLiteral("DATABASE LINK"), QStringLiteral("DATABASE LINK")},
        {QStringLiteral("PUBLIC DATABASE LINK"), QStringLiteral("DATABASE LINK")},
        {QStringLiteral("DIRECTORY"), QStringLiteral("DIRECTORY")}};
    bool exists = false;
    if (kind == QLatin1String("USER") || kind == QLatin1String("ROLE")) {
        exists = session.database().userExists(name);
    } else if (catalogType.contains(kind)) {
        Sql find(session.connection(), "SELECT 1 FROM \"SYS$OBJ\" WHERE OWNER = ? AND NAME = ? AND TYPE = ?");
        find.bind(1, kind == QLatin1String("DIRECTORY") ? QStringLiteral("SYS") : owner).bind(2, name).bind(3, catalogType.value(kind));
        exists = find.step();
    }
    if (exists || kind == QLatin1String("TABLESPACE") || kind == QLatin1String("PROFILE")
        || kind == QLatin1String("MATERIALIZED VIEW LOG ON")) {
        if (kind == QLatin1String("MATERIALIZED VIEW LOG ON")) {
            if (!session.database().findTable(owner, name))
                throw OraError(942, QStringLiteral("table or view does not exist"), pos);
            throw OraError(12002, QStringLiteral("there is no materialized view log on table \"%1\".\"%2\"").arg(owner, name), pos);
        }
        if (!exists && kind == QLatin1String("TABLESPACE"))
            throw OraError(959, QStringLiteral("tablespace '%1' does not exist").arg(name), pos);
        if (!exists && kind == QLatin1String("PROFILE"))
            throw OraError(2380, QStringLiteral("profile %1 does not exist").arg(name), pos);
        throw Unimplemented(QStringLiteral("DROP ") + kind, pos);
    }
    if (kind == QLatin1String("INDEX"))
        throw OraError(1418, QStringLiteral("specified index does not exist"), pos);
    if (kind == QLatin1String("VIEW"))
        throw OraError(942, QStringLiteral("table or view does not exist"), pos);
    if (kind == QLatin1String("SEQUENCE"))
        throw OraError(2289, QStringLiteral("sequence does not exist"), pos);
    if (kind == QLatin1String("SYNONYM"))
        throw OraError(1434, QStringLiteral("private synonym to be dropped does not exist"), pos);
    if (kind == QLatin1String("PUBLIC SYNONYM"))
        throw OraError(1432, QStringLiteral("public synonym to be dropped does not exist"), pos);
    if (kind == QLatin1String("CLUSTER"))
        throw OraError(943, QStringLiteral("cluster does not exist"), pos);
    if (kind == QLatin1String("TRIGGER"))
        throw OraError(4080, QStringLiteral("trigger '%1' does not exist").arg(name), pos);
    if (kind == QLatin1String("MATERIALIZED VIEW"))
        throw OraError(12003, QStringLiteral("materialized view \"%1\".\"%2\" does not exist").arg(owner, name), pos);
    if (kind.endsWith(QLatin1String("DATABASE LINK")))
        throw OraError(2024, QStringLiteral("database link not found"), pos);
    if (kind == QLatin1String("USER"))
        throw OraError(1918, QStringLiteral("user '%1' does not exist").arg(name), pos);
    if (kind == QLatin1String("ROLE"))
        throw OraError(1919, QStringLiteral("role '%1' does not exist").arg(name), pos);
    throw OraError(4043, QStringLiteral("object %1 does not exist").arg(name), pos);
}

} // namespace

ColumnTypeInfo ResolveColumnType(const ColumnSpec& column)
{
    const TypeInfo info = columnType(column);
    return {info.type, info.sqliteType, info.hasPrecision, info.hasScale};
}

void ExecuteDdl(SampleSession& session, const Statement& statement)
{
    // Pending work commits even when the DDL then fails.
    session.commit();
    switch (statement.type) {
    case StatementType::CreateTable:
        createTable(session, statement);
        return;
    case StatementType::DropTable:
        dropTable(session, statement);
        return;
    case StatementType::DropObject:
        dropObject(session, statement);
        return;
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
