// CREATE of tables with their constraints, indexes, views, sequences, synonyms, database
// links, users and roles: catalog rows as Oracle keeps them, and the SQLite objects.

#include "platform/db/sample/ddl/sampleddlsupport.h"
#include "platform/db/sample/ddl/sampleownerddl.h"
#include "platform/db/sample/sampleerrors.h"
#include "platform/db/sample/samplefunctions.h"
#include "platform/db/sample/samplesequenceplacement.h"
#include "platform/db/sample/sampletranslator.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

#include <sqlite3.h>

namespace sample::ddl {

namespace {

// ORA-22853: a LOB storage clause that cannot stand (a segment name for several columns, a
// clause that is not allowed, a column that is no LOB).
const QString kBadLobStorage = QStringLiteral("invalid LOB storage option");

} // namespace

using qzdb::OraType;

// An index expression as Oracle normalises it: column names quoted, words upper-cased, blanks
// only between words ("UPPER("NAME")", ""A"+"B"").
QString NormalisedExpression(const QString& expression, const QStringList& tableColumns)
{
    QString out;
    bool lastWord = false;
    for (const Token& t : Tokenize(expression)) {
        QString text;
        bool word = true;
        switch (t.kind) {
        case TokenKind::Ident:
            text = tableColumns.contains(t.text) ? QLatin1Char('"') + t.text + QLatin1Char('"') : t.text;
            break;
        case TokenKind::QuotedIdent:
            text = QLatin1Char('"') + t.text + QLatin1Char('"');
            break;
        case TokenKind::String:
            text = QLatin1Char('\'') + QString(t.text).replace(QLatin1Char('\''), QLatin1String("''")) +
                   QLatin1Char('\'');
            break;
        case TokenKind::End:
            continue;
        default:
            text = t.raw();
            word = t.kind == TokenKind::Number;
            break;
        }
        if (word && lastWord)
            out += QLatin1Char(' ');
        out += text;
        lastWord = word;
    }
    return out;
}

QString StorageType(const SqlType& t)
{
    if (t.type == OraType::Char || t.type == OraType::NChar)
        return QStringLiteral("TEXT COLLATE RTRIM");
    if (t.type == OraType::Float || t.type == OraType::BinaryDouble || t.type == OraType::BinaryFloat)
        return QStringLiteral("REAL");
    if (t.isNumeric())
        return QStringLiteral("NUMERIC");
    if (t.type == OraType::Raw || t.type == OraType::LongRaw || t.type == OraType::Blob)
        return QStringLiteral("BLOB");
    return QStringLiteral("TEXT");
}

void ParseColumnType(Cursor& c, ColumnDeclaration& col)
{
    if (c.peek().kind != TokenKind::Ident)
        c.fail(902, QStringLiteral("invalid datatype"));
    col.typeName = c.take().text;
    if (col.typeName == QLatin1String("LONG") && c.accept("RAW"))
        col.typeName = QStringLiteral("LONG RAW");
    if (col.typeName == QLatin1String("DOUBLE") && c.accept("PRECISION"))
        col.typeName = QStringLiteral("FLOAT");
    // INTERVAL DAY [(leading)] TO SECOND [(fraction)], INTERVAL YEAR [(leading)] TO MONTH
    if (col.typeName == QLatin1String("INTERVAL") && (c.at("DAY") || c.at("YEAR"))) {
        const bool days = c.take().is("DAY");
        col.typeName =
            days ? QStringLiteral("INTERVAL DAY TO SECOND") : QStringLiteral("INTERVAL YEAR TO MONTH");
        col.length = 2;
        if (c.accept("(")) {
            col.length = c.integer().toInt();
            c.expect(")");
        }
        c.expect("TO");
        c.expect(days ? "SECOND" : "MONTH");
        col.scale = days ? 6 : 0;
        if (days && c.accept("(")) {
            col.scale = c.integer().toInt();
            c.expect(")");
        }
        return;
    }
    if (c.accept("(")) {
        if (c.accept("*")) {
            col.precision = 38;
        } else {
            if (c.peek().kind != TokenKind::Number)
                c.fail(910, QStringLiteral("specified length too long for its datatype"));
            col.length = c.take().text.toInt();
        }
        if (c.accept(","))
            col.scale = c.integer().toInt();
        if (c.accept("CHAR"))
            col.charUnits = true;
        else
            c.accept("BYTE");
        c.expect(")");
    }
    // TIMESTAMP [(fraction)] WITH [LOCAL] TIME ZONE
    if (col.typeName == QLatin1String("TIMESTAMP") && c.accept("WITH")) {
        const bool local = c.accept("LOCAL");
        c.expect("TIME");
        c.expect("ZONE");
        col.typeName = local ? QStringLiteral("TIMESTAMP WITH LOCAL TIME ZONE")
                             : QStringLiteral("TIMESTAMP WITH TIME ZONE");
    }
    if (c.at("WITH") || c.at("INVISIBLE") || c.at("VISIBLE"))
        throw Unimplemented(QStringLiteral("column clause ") + c.peek().text, c.pos());
}

LobStorage ParseLobStorage(Cursor& c)
{
    LobStorage lob;
    lob.pos = c.pos();
    lob.columns = c.nameList();
    c.expect("STORE");
    c.expect("AS");
    if (c.accept("SECUREFILE"))
        lob.securefile = true;
    else
        c.accept("BASICFILE");
    if (!c.at("(") && !c.atEnd() &&
        (c.peek().kind == TokenKind::Ident || c.peek().kind == TokenKind::QuotedIdent)) {
        if (lob.columns.size() > 1)
            c.fail(22853, kBadLobStorage);
        lob.segment = c.name();
    }
    if (!c.accept("("))
        return lob;
    while (!c.accept(")")) {
        if (c.accept("TABLESPACE")) {
            lob.tablespace = c.name();
        } else if (c.at("ENABLE") || c.at("DISABLE")) {
            lob.inRow = c.take().is("ENABLE");
            c.expect("STORAGE");
            c.expect("IN");
            c.expect("ROW");
        } else if (c.accept("CHUNK")) {
            lob.chunk = ParseSize(c);
        } else if (c.accept("PCTVERSION")) {
            lob.pctVersion = c.integer().toLongLong();
        } else if (c.accept("CACHE")) {
            lob.cache = c.accept("READS") ? QStringLiteral("CACHEREADS") : QStringLiteral("YES");
        } else if (c.accept("NOCACHE")) {
            lob.cache = QStringLiteral("NO");
        } else if (c.accept("LOGGING")) {
            lob.logging = true;
        } else if (c.accept("NOLOGGING")) {
            lob.logging = false;
        } else if (c.accept("RETENTION") || c.accept("FREEPOOLS")) {
            if (c.peek().kind == TokenKind::Number)
                c.take();
        } else if (c.accept("STORAGE")) {
            c.parenthesized();
        } else if (c.accept("INDEX")) {
            // The LOB index clause of older releases: the server names and keeps the LOB index
            // itself, so its name and attributes are read and left.
            if (!c.at("(") && (c.peek().kind == TokenKind::Ident || c.peek().kind == TokenKind::QuotedIdent))
                c.name();
            if (c.at("("))
                c.parenthesized();
        } else if (c.accept("COMPRESS") || c.accept("NOCOMPRESS") || c.accept("DEDUPLICATE") ||
                   c.accept("KEEP_DUPLICATES")) {
            c.accept("HIGH") || c.accept("MEDIUM") || c.accept("LOW");
        } else {
            c.fail(22853, kBadLobStorage);
        }
    }
    return lob;
}

void WriteLobStorage(SampleSession& session, sqlite3* db, qint64 tableId, const LobStorage& lob)
{
    // SecureFiles came with 11.1.
    if (lob.securefile && !ServerAtLeast(session, "11.1"))
        throw OraError(922, QStringLiteral("missing or invalid option"), lob.pos);
    if (!lob.tablespace.isEmpty())
        CheckTablespace(db, lob.tablespace);
    for (const QString& column : lob.columns) {
        Sql type(db, QStringLiteral("SELECT DATA_TYPE FROM \"SYS$COL\" WHERE OBJ_ID = ? AND NAME = ?"));
        type.bind(1, tableId).bind(2, column);
        if (!type.step())
            throw OraError(904, QStringLiteral("\"%1\": invalid identifier").arg(column), lob.pos);
        static const QStringList lobTypes = {QStringLiteral("CLOB"), QStringLiteral("NCLOB"),
                                             QStringLiteral("BLOB")};
        if (!lobTypes.contains(type.text(0)))
            throw OraError(22853, kBadLobStorage, lob.pos);
        type.reset();
        Sql row(db, QStringLiteral("INSERT OR REPLACE INTO \"SYS$LOB\"(OBJ_ID, COLUMN_NAME, SEGMENT_NAME, "
                                   "TABLESPACE_NAME, IN_ROW, CHUNK, PCTVERSION, CACHE, LOGGING, SECUREFILE) "
                                   "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        row.bind(1, tableId).bind(2, column).bind(3, lob.segment.isEmpty() ? QString() : lob.segment);
        row.bind(4, lob.tablespace.isEmpty() ? QString() : lob.tablespace);
        lob.inRow ? row.bind(5, *lob.inRow ? QStringLiteral("YES") : QStringLiteral("NO")) : row.bindNull(5);
        lob.chunk ? row.bind(6, *lob.chunk) : row.bindNull(6);
        lob.pctVersion ? row.bind(7, *lob.pctVersion) : row.bindNull(7);
        row.bind(8, lob.cache.isEmpty() ? QString() : lob.cache);
        lob.logging ? row.bind(9, *lob.logging ? QStringLiteral("YES") : QStringLiteral("NO"))
                    : row.bindNull(9);
        row.bind(10, lob.securefile ? QStringLiteral("YES") : QStringLiteral("NO")).run();
    }
}

bool AtVirtualColumnClause(const Cursor& c)
{
    return c.at("GENERATED") || (c.at("AS") && c.at("(", 1));
}

void ParseVirtualColumnClause(SampleSession& session, Cursor& c, ColumnDeclaration& col)
{
    // Virtual columns came with 11.1: an older server reads no type or a type it cannot end.
    if (!ServerAtLeast(session, "11.1")) {
        if (col.typeName.isEmpty())
            c.fail(902, QStringLiteral("invalid datatype"));
        c.fail(907, QStringLiteral("missing right parenthesis"));
    }
    if (c.accept("GENERATED")) {
        if (!c.accept("ALWAYS") && c.at("BY"))
            throw Unimplemented(QStringLiteral("identity column"), c.pos());
    }
    c.expect("AS");
    if (c.at("IDENTITY"))
        throw Unimplemented(QStringLiteral("identity column"), c.pos());
    const int at = c.pos();
    col.virtualExpression = c.parenthesized().trimmed();
    if (col.virtualExpression.isEmpty())
        throw OraError(936, QStringLiteral("missing expression"), at);
    c.accept("VIRTUAL");
    // Only values of the row itself: no clock, no session, no sequence.
    for (const Token& t : Tokenize(col.virtualExpression)) {
        static const QStringList impure = {QStringLiteral("SYSDATE"),
                                           QStringLiteral("SYSTIMESTAMP"),
                                           QStringLiteral("CURRENT_DATE"),
                                           QStringLiteral("CURRENT_TIMESTAMP"),
                                           QStringLiteral("LOCALTIMESTAMP"),
                                           QStringLiteral("USER"),
                                           QStringLiteral("UID"),
                                           QStringLiteral("ROWNUM"),
                                           QStringLiteral("NEXTVAL"),
                                           QStringLiteral("CURRVAL"),
                                           QStringLiteral("SYS_CONTEXT"),
                                           QStringLiteral("USERENV")};
        if (t.kind == TokenKind::Ident && impure.contains(t.text))
            throw OraError(
                54002, QStringLiteral("only pure functions can be specified in a virtual column expression"),
                at);
    }
}

bool AtIdentityClause(const Cursor& c)
{
    if (!c.at("GENERATED"))
        return false;
    int k = 1;
    if (c.at("ALWAYS", k)) {
        k += 1;
    } else if (c.at("BY", k) && c.at("DEFAULT", k + 1)) {
        k += 2;
        if (c.at("ON", k) && c.at("NULL", k + 1))
            k += 2;
    }
    return c.at("AS", k) && c.at("IDENTITY", k + 1);
}

void ParseIdentityClause(SampleSession& session, Cursor& c, ColumnDeclaration& col)
{
    // Identity columns came with 12.1: an older server takes GENERATED for a virtual column.
    if (!ServerAtLeast(session, "12.1"))
        ParseVirtualColumnClause(session, c, col);
    c.expect("GENERATED");
    col.identity = QStringLiteral("ALWAYS");
    if (c.accept("BY")) {
        c.expect("DEFAULT");
        col.identity = QStringLiteral("BY DEFAULT");
        if (c.accept("ON")) {
            c.expect("NULL");
            col.defaultOnNull = true;
        }
    } else {
        c.accept("ALWAYS");
    }
    c.expect("AS");
    c.expect("IDENTITY");
    if (c.at("("))
        col.identityOptions = c.parenthesized();
}

void InsertColumn(sqlite3* db, qint64 objectId, int position, const QString& name, const SqlType& t,
                  bool hasPrecision, bool hasScale, bool notNull, const QString& defaultText)
{
    const bool character = t.isCharacter() && t.type != OraType::Clob && t.type != OraType::NClob &&
                           t.type != OraType::Long && t.type != OraType::RowId;
    Sql col(db, QStringLiteral("INSERT INTO \"SYS$COL\"(OBJ_ID, COL_ID, NAME, DATA_TYPE, TYPE_CODE, "
                               "DATA_LENGTH, DATA_PRECISION, "
                               "DATA_SCALE, CHAR_LENGTH, CHAR_USED, NULLABLE, DATA_DEFAULT) VALUES(?, ?, ?, "
                               "?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    col.bind(1, objectId).bind(2, static_cast<qint64>(position)).bind(3, name).bind(4, t.name());
    col.bind(5, static_cast<qint64>(t.type)).bind(6, static_cast<qint64>(t.byteSize));
    if (hasPrecision || t.type == OraType::Float)
        col.bind(7, static_cast<qint64>(t.precision));
    else
        col.bindNull(7);
    if (hasScale || (t.type == OraType::Number && t.scale != -127) || t.type == OraType::Timestamp ||
        t.type == OraType::TimestampTz || t.type == OraType::TimestampLtz)
        col.bind(8, static_cast<qint64>(t.scale));
    else
        col.bindNull(8);
    col.bind(9, static_cast<qint64>(character ? t.charLength : 0));
    col.bind(10, character ? (t.charSemantics ? QStringLiteral("C") : QStringLiteral("B")) : QString());
    col.bind(11, notNull ? QStringLiteral("N") : QStringLiteral("Y"));
    col.bind(12, defaultText.isEmpty() ? QString() : defaultText);
    col.run();
}

namespace {

const QStringList columnStops = {
    QStringLiteral("NOT"),     QStringLiteral("NULL"),   QStringLiteral("CONSTRAINT"),
    QStringLiteral("PRIMARY"), QStringLiteral("UNIQUE"), QStringLiteral("REFERENCES"),
    QStringLiteral("CHECK"),   QStringLiteral("ENABLE"), QStringLiteral("DISABLE"),
    QStringLiteral(","),       QStringLiteral(")")};

void parseReferences(Cursor& c, ConstraintDef& k)
{
    c.expect("REFERENCES");
    const auto [schema, table] = c.qualified();
    k.refSchema = schema;
    k.refTable = table;
    if (c.at("("))
        k.refColumns = c.nameList();
    if (c.at("ON") && c.at("DELETE", 1)) {
        c.take();
        c.take();
        if (c.accept("CASCADE")) {
            k.deleteRule = QStringLiteral("CASCADE");
        } else {
            c.expect("SET");
            c.expect("NULL");
            k.deleteRule = QStringLiteral("SET NULL");
        }
    }
}

void parseState(Cursor& c, ConstraintDef& k)
{
    for (;;) {
        if (c.accept("ENABLE")) {
            k.enabled = true;
            k.validated = true;
        } else if (c.accept("DISABLE")) {
            k.enabled = false;
            k.validated = false;
        } else if (c.accept("VALIDATE")) {
            k.validated = true;
        } else if (c.accept("NOVALIDATE")) {
            k.validated = false;
        } else if (c.accept("DEFERRABLE")) {
            k.deferrable = true;
        } else if (c.at("NOT") && c.at("DEFERRABLE", 1)) {
            c.take();
            c.take();
            k.deferrable = false;
        } else if (c.accept("INITIALLY")) {
            if (c.accept("DEFERRED"))
                k.initiallyDeferred = true;
            else
                c.expect("IMMEDIATE");
        } else if (c.accept("RELY") || c.accept("NORELY")) {
        } else if (c.at("USING") && c.at("INDEX", 1)) {
            c.take();
            c.take();
            // The key's index takes these attributes as CREATE INDEX would.
            TablePhysical& p = k.indexPhysical;
            for (;;) {
                if (c.accept("TABLESPACE")) {
                    k.indexTablespace = c.name();
                } else if (c.accept("PCTFREE")) {
                    p.pctFree = c.integer().toLongLong();
                } else if (c.accept("INITRANS")) {
                    p.iniTrans = c.integer().toLongLong();
                } else if (c.accept("MAXTRANS")) {
                    p.maxTrans = c.integer().toLongLong();
                } else if (c.at("STORAGE") && c.at("(", 1)) {
                    c.take();
                    ParseStorageClause(c, p);
                } else if (c.accept("LOGGING")) {
                    p.logging = true;
                } else if (c.accept("NOLOGGING")) {
                    p.logging = false;
                } else {
                    break;
                }
            }
        } else {
            return;
        }
    }
}

} // namespace

ColumnDeclaration ParseColumnName(SampleSession& session, Cursor& c)
{
    ColumnDeclaration col;
    col.pos = c.peek().pos;
    col.name = c.name();
    CheckNameLength(session, col.name, col.pos + 1);
    return col;
}

bool AtTableConstraint(const Cursor& c)
{
    return c.at("CONSTRAINT") || c.at("PRIMARY") || c.at("UNIQUE") || c.at("FOREIGN") || c.at("CHECK");
}

ConstraintDef ParseTableConstraint(Cursor& c)
{
    ConstraintDef k;
    k.pos = c.pos();
    if (c.accept("CONSTRAINT"))
        k.name = c.name();
    if (c.at("PRIMARY")) {
        c.take();
        c.expect("KEY");
        k.type = QStringLiteral("P");
        k.columns = c.nameList();
    } else if (c.accept("UNIQUE")) {
        k.type = QStringLiteral("U");
        k.columns = c.nameList();
    } else if (c.at("FOREIGN")) {
        c.take();
        c.expect("KEY");
        k.type = QStringLiteral("R");
        k.columns = c.nameList();
        parseReferences(c, k);
    } else if (c.accept("CHECK")) {
        k.type = QStringLiteral("C");
        k.condition = c.parenthesized();
    } else {
        c.fail(902, QStringLiteral("invalid datatype"));
    }
    parseState(c, k);
    return k;
}

void ParseColumnClauses(Cursor& c, ColumnDeclaration& col, std::vector<ConstraintDef>& constraints)
{
    QString pendingName;
    for (;;) {
        ConstraintDef k;
        k.pos = c.pos();
        k.columns = QStringList{col.name};
        if (c.accept("DEFAULT")) {
            if (c.at("ON") && c.at("NULL", 1)) {
                c.take();
                c.take();
                col.defaultOnNull = true;
            }
            col.defaultText = c.rawUntil(columnStops);
            col.defaultValue = ParseExpression(col.defaultText);
            continue;
        }
        if (c.accept("CONSTRAINT")) {
            pendingName = c.name();
            continue;
        }
        k.name = pendingName;
        if (c.at("NOT") && c.at("NULL", 1)) {
            c.take();
            c.take();
            k.type = QStringLiteral("C");
            k.condition = QStringLiteral("\"%1\" IS NOT NULL").arg(col.name);
            col.notNull = true;
        } else if (c.accept("NULL")) {
            continue;
        } else if (c.at("PRIMARY") && c.at("KEY", 1)) {
            c.take();
            c.take();
            k.type = QStringLiteral("P");
        } else if (c.accept("UNIQUE")) {
            k.type = QStringLiteral("U");
        } else if (c.at("REFERENCES")) {
            k.type = QStringLiteral("R");
            parseReferences(c, k);
        } else if (c.accept("CHECK")) {
            k.type = QStringLiteral("C");
            k.condition = c.parenthesized();
        } else {
            break;
        }
        parseState(c, k);
        if (k.condition.endsWith(QLatin1String("IS NOT NULL")) && !k.enabled)
            col.notNull = false;
        constraints.push_back(k);
        pendingName.clear();
    }
    // DEFAULT ON NULL and an identity make the column NOT NULL, with a constraint of its own.
    if ((col.defaultOnNull || !col.identity.isEmpty()) && !col.notNull) {
        ConstraintDef k;
        k.pos = col.pos + 1;
        k.type = QStringLiteral("C");
        k.columns = QStringList{col.name};
        k.condition = QStringLiteral("\"%1\" IS NOT NULL").arg(col.name);
        constraints.push_back(k);
        col.notNull = true;
    }
}

void CheckVirtualReferences(const ColumnDeclaration& col, const QStringList& virtualColumns)
{
    for (const Token& t : Tokenize(col.virtualExpression))
        if ((t.kind == TokenKind::Ident || t.kind == TokenKind::QuotedIdent) &&
            virtualColumns.contains(t.text))
            throw OraError(54012, QStringLiteral("virtual column is referenced in a column expression"),
                           col.pos + 1);
}

void CheckDefaultOnNull(SampleSession& session, const ColumnDeclaration& col)
{
    // DEFAULT ON NULL came with 12.1: an older server finds no expression after DEFAULT.
    if (col.defaultOnNull && !ServerAtLeast(session, "12.1"))
        throw OraError(936, QStringLiteral("missing expression"), col.pos + 1);
}

void RecordDefaultOnNull(sqlite3* db, qint64 tableId, const ColumnDeclaration& col)
{
    if (!col.defaultOnNull)
        return;
    Sql row(db, QStringLiteral("INSERT INTO \"SYS$DEFAULTONNULL\"(OBJ_ID, NAME) VALUES(?, ?)"));
    row.bind(1, tableId).bind(2, col.name).run();
}

namespace {

void parseStorage(Cursor& c, TablePhysical& p)
{
    c.expect("(");
    while (!c.accept(")")) {
        if (c.accept("INITIAL")) {
            p.initialExtent = ParseSize(c);
        } else if (c.accept("NEXT")) {
            p.nextExtent = ParseSize(c);
        } else if (c.accept("MINEXTENTS")) {
            p.minExtents = c.integer().toLongLong();
        } else if (c.accept("MAXEXTENTS")) {
            p.maxExtents = c.accept("UNLIMITED") ? 2147483645 : c.integer().toLongLong();
        } else if (c.accept("PCTINCREASE")) {
            p.pctIncrease = c.integer().toLongLong();
        } else if (c.accept("FREELISTS")) {
            p.freelists = c.integer().toLongLong();
        } else if (c.at("FREELIST") && c.at("GROUPS", 1)) {
            c.take();
            c.take();
            p.freelistGroups = c.integer().toLongLong();
        } else if (c.accept("BUFFER_POOL")) {
            if (!c.at("DEFAULT") && !c.at("KEEP") && !c.at("RECYCLE"))
                c.fail(2143, QStringLiteral("invalid STORAGE option"));
            p.bufferPool = c.take().text;
        } else if (c.accept("OPTIMAL")) {
            p.optimal = c.accept("NULL") ? 0 : ParseSize(c);
        } else if (c.accept("MAXSIZE")) {
            if (!c.accept("UNLIMITED"))
                ParseSize(c);
        } else if (c.atEnd()) {
            // The statement ends inside the list: a missing right parenthesis, as Oracle says.
            c.expect(")");
        } else {
            c.fail(2143, QStringLiteral("invalid STORAGE option"));
        }
    }
}

// INMEMORY and its options; defaults as Oracle fills them in.
InMemory parseInMemory(Cursor& c)
{
    InMemory m;
    m.enabled = true;
    m.priority = QStringLiteral("NONE");
    m.distribute = QStringLiteral("AUTO");
    m.compression = QStringLiteral("FOR QUERY LOW");
    m.duplicate = QStringLiteral("NO DUPLICATE");
    for (;;) {
        if (c.accept("MEMCOMPRESS")) {
            m.compressionGiven = true;
            c.expect("FOR");
            if (c.accept("DML")) {
                m.compression = QStringLiteral("FOR DML");
            } else if (c.at("QUERY") || c.at("CAPACITY")) {
                const QString kind = c.take().text;
                QString level = QStringLiteral("LOW");
                if (c.at("LOW") || c.at("HIGH"))
                    level = c.take().text;
                m.compression = QStringLiteral("FOR %1 %2").arg(kind, level);
            } else {
                c.fail(922, QStringLiteral("missing or invalid option"));
            }
        } else if (c.at("NO") && c.at("MEMCOMPRESS", 1)) {
            c.take();
            c.take();
            m.compression = QStringLiteral("NO MEMCOMPRESS");
            m.compressionGiven = true;
        } else if (c.accept("PRIORITY")) {
            static const QStringList priorities = {QStringLiteral("NONE"), QStringLiteral("LOW"),
                                                   QStringLiteral("MEDIUM"), QStringLiteral("HIGH"),
                                                   QStringLiteral("CRITICAL")};
            if (!priorities.contains(c.peek().text))
                c.fail(922, QStringLiteral("missing or invalid option"));
            m.priority = c.take().text;
        } else if (c.accept("DISTRIBUTE")) {
            if (c.accept("AUTO")) {
                m.distribute = QStringLiteral("AUTO");
            } else {
                c.expect("BY");
                if (c.accept("ROWID")) {
                    c.expect("RANGE");
                    m.distribute = QStringLiteral("BY ROWID RANGE");
                } else if (c.at("PARTITION") || c.at("SUBPARTITION")) {
                    m.distribute = QStringLiteral("BY ") + c.take().text;
                } else {
                    c.fail(922, QStringLiteral("missing or invalid option"));
                }
            }
        } else if (c.accept("DUPLICATE")) {
            m.duplicate = c.accept("ALL") ? QStringLiteral("DUPLICATE ALL") : QStringLiteral("DUPLICATE");
        } else if (c.at("NO") && c.at("DUPLICATE", 1)) {
            c.take();
            c.take();
            m.duplicate = QStringLiteral("NO DUPLICATE");
        } else {
            break;
        }
    }
    return m;
}

} // namespace

InMemory ParseInMemory(Cursor& c)
{
    return parseInMemory(c);
}

void ParseStorageClause(Cursor& c, TablePhysical& p)
{
    parseStorage(c, p);
}

bool ParsePhysicalClause(SampleSession& session, Cursor& c, TablePhysical& p)
{
    if (c.accept("TABLESPACE")) {
        p.tablespace = c.name();
    } else if (c.accept("PCTFREE")) {
        p.pctFree = c.integer().toLongLong();
    } else if (c.accept("PCTUSED")) {
        p.pctUsed = c.integer().toLongLong();
    } else if (c.accept("INITRANS")) {
        p.iniTrans = c.integer().toLongLong();
    } else if (c.accept("MAXTRANS")) {
        p.maxTrans = c.integer().toLongLong();
    } else if (c.accept("LOGGING")) {
        p.logging = true;
    } else if (c.accept("NOLOGGING")) {
        p.logging = false;
    } else if (c.accept("CACHE")) {
        p.cache = true;
    } else if (c.accept("NOCACHE")) {
        p.cache = false;
    } else if (c.accept("COMPRESS")) {
        if (c.accept("FOR")) {
            if (!c.accept("OLTP") && !c.accept("ALL") && !c.accept("DIRECT_LOAD"))
                c.fail(922, QStringLiteral("missing or invalid option"));
            c.accept("OPERATIONS");
        } else if (c.accept("BASIC")) {
        }
        p.compression = true;
    } else if (c.accept("NOCOMPRESS")) {
        p.compression = false;
    } else if ((c.at("ENABLE") || c.at("DISABLE")) && c.at("ROW", 1) && c.at("MOVEMENT", 2)) {
        p.rowMovement = c.take().is("ENABLE");
        c.take();
        c.take();
    } else if (c.at("INMEMORY") || (c.at("NO") && c.at("INMEMORY", 1))) {
        // In-Memory came with 12.1.0.2; an older server does not know the word.
        if (!ServerAtLeast(session, "12.1.0.2"))
            c.fail(922, QStringLiteral("missing or invalid option"));
        InMemory m;
        if (c.accept("NO")) {
            c.take();
        } else {
            c.take();
            m = parseInMemory(c);
        }
        // With a column list the clause sets those columns only, not the table.
        if (c.at("(")) {
            const QString compression = !m.enabled           ? QStringLiteral("NO INMEMORY")
                                        : m.compressionGiven ? m.compression
                                                             : QStringLiteral("DEFAULT");
            for (const QString& column : c.nameList())
                p.inMemoryColumns.push_back({column, compression});
        } else {
            p.inMemory = m;
        }
    } else if (c.accept("PARALLEL")) {
        if (c.peek().kind == TokenKind::Number)
            c.integer();
    } else if (c.accept("MONITORING") || c.accept("NOMONITORING") || c.accept("NOPARALLEL") ||
               c.accept("COMPUTE") || c.accept("STATISTICS") || c.accept("ONLINE")) {
    } else if (c.accept("STORAGE")) {
        parseStorage(c, p);
    } else if (c.at("SEGMENT") && c.at("CREATION", 1)) {
        c.take();
        c.take();
        if (!c.accept("IMMEDIATE"))
            c.expect("DEFERRED");
    } else {
        return false;
    }
    return true;
}

void WriteTablePhysical(sqlite3* db, qint64 tableId, const TablePhysical& p)
{
    Sql row(db, QStringLiteral("INSERT OR IGNORE INTO \"SYS$TAB\"(OBJ_ID) VALUES(?)"));
    row.bind(1, tableId).run();
    Sql extra(db, QStringLiteral("INSERT OR IGNORE INTO \"SYS$TABX\"(OBJ_ID) VALUES(?)"));
    extra.bind(1, tableId).run();
    auto set = [&](const char* table, const char* column, const QVariant& value) {
        Sql update(db, QStringLiteral("UPDATE \"%1\" SET %2 = ? WHERE OBJ_ID = ?")
                           .arg(QLatin1String(table), QLatin1String(column)));
        value.isNull()                         ? update.bindNull(1)
        : value.typeId() == QMetaType::QString ? update.bind(1, value.toString())
                                               : update.bind(1, value.toLongLong());
        update.bind(2, tableId).run();
    };
    if (!p.tablespace.isEmpty())
        set("SYS$TAB", "TABLESPACE_NAME", p.tablespace);
    const std::pair<const char*, const std::optional<qint64>*> numbers[] = {
        {"PCT_FREE", &p.pctFree},
        {"PCT_USED", &p.pctUsed},
        {"INI_TRANS", &p.iniTrans},
        {"MAX_TRANS", &p.maxTrans},
        {"INITIAL_EXTENT", &p.initialExtent},
        {"NEXT_EXTENT", &p.nextExtent},
        {"MIN_EXTENTS", &p.minExtents},
        {"MAX_EXTENTS", &p.maxExtents}};
    for (const auto& [column, value] : numbers)
        if (*value)
            set("SYS$TAB", column, **value);
    const std::pair<const char*, const std::optional<qint64>*> extras[] = {
        {"PCT_INCREASE", &p.pctIncrease},
        {"FREELISTS", &p.freelists},
        {"FREELIST_GROUPS", &p.freelistGroups}};
    for (const auto& [column, value] : extras)
        if (*value)
            set("SYS$TABX", column, **value);
    if (p.logging)
        set("SYS$TAB", "LOGGING", *p.logging ? QStringLiteral("YES") : QStringLiteral("NO"));
    if (p.cache)
        set("SYS$TAB", "CACHE", *p.cache ? QStringLiteral("Y") : QStringLiteral("N"));
    if (!p.bufferPool.isEmpty())
        set("SYS$TABX", "BUFFER_POOL", p.bufferPool);
    if (p.compression)
        set("SYS$TABX", "COMPRESSION",
            *p.compression ? QStringLiteral("ENABLED") : QStringLiteral("DISABLED"));
    if (p.rowMovement)
        set("SYS$TABX", "ROW_MOVEMENT",
            *p.rowMovement ? QStringLiteral("ENABLED") : QStringLiteral("DISABLED"));
    if (p.inMemory) {
        const InMemory& m = *p.inMemory;
        set("SYS$TABX", "INMEMORY", m.enabled ? QStringLiteral("ENABLED") : QStringLiteral("DISABLED"));
        set("SYS$TABX", "INMEMORY_PRIORITY", m.enabled ? m.priority : QString());
        set("SYS$TABX", "INMEMORY_DISTRIBUTE", m.enabled ? m.distribute : QString());
        set("SYS$TABX", "INMEMORY_COMPRESSION", m.enabled ? m.compression : QString());
        set("SYS$TABX", "INMEMORY_DUPLICATE", m.enabled ? m.duplicate : QString());
    }
    for (const InMemoryColumn& column : p.inMemoryColumns) {
        Sql find(db, QStringLiteral("SELECT 1 FROM \"SYS$COL\" WHERE OBJ_ID = ? AND NAME = ?"));
        find.bind(1, tableId).bind(2, column.name);
        if (!find.step())
            throw OraError(904, QStringLiteral("\"%1\": invalid identifier").arg(column.name));
        find.reset();
        Sql write(db, QStringLiteral("INSERT OR REPLACE INTO \"SYS$IMCOL\"(OBJ_ID, COLUMN_NAME, COMPRESSION) "
                                     "VALUES(?, ?, ?)"));
        write.bind(1, tableId).bind(2, column.name).bind(3, column.compression).run();
    }
}

void CheckTablespace(sqlite3* db, const QString& name)
{
    Sql find(db, QStringLiteral("SELECT STATUS, CONTENTS FROM \"SYS$TS\" WHERE NAME = ?"));
    find.bind(1, name);
    const bool known = find.step();
    // A catalog without tablespace rows (the bare engine) takes any name.
    Sql any(db, QStringLiteral("SELECT COUNT(*) FROM \"SYS$TS\""));
    any.step();
    if (!known && any.integer(0) > 0)
        throw OraError(959, QStringLiteral("tablespace '%1' does not exist").arg(name));
}

namespace {

// The table's row of the catalog: its tablespace and physical attributes.
void insertTableRow(sqlite3* db, qint64 tableId, const QString& tablespace, const TablePhysical& physical)
{
    TablePhysical p = physical;
    p.tablespace = tablespace;
    WriteTablePhysical(db, tableId, p);
}

QString defaultTablespace(sqlite3* db, const QString& owner)
{
    Sql find(db, QStringLiteral("SELECT DEFAULT_TABLESPACE FROM \"SYS$USERX\" WHERE NAME = ?"));
    find.bind(1, owner);
    if (find.step() && !find.isNull(0))
        return find.text(0);
    return QStringLiteral("USERS");
}

bool constraintNameTaken(sqlite3* db, const QString& owner, const QString& name)
{
    Sql find(db, QStringLiteral("SELECT 1 FROM \"SYS$CON\" WHERE OWNER = ? AND NAME = ?"));
    find.bind(1, owner).bind(2, name);
    return find.step();
}

qint64 insertConstraint(SampleSession& session, const QString& owner, qint64 tableId, const ConstraintDef& k,
                        QString* nameOut)
{
    sqlite3* db = session.connection();
    QString name = k.name;
    if (name.isEmpty())
        name = session.database().nextConstraintName(db);
    else if (constraintNameTaken(db, owner, name))
        throw OraError(2264, QStringLiteral("name already used by an existing constraint"), k.pos);
    Sql con(db, QStringLiteral(
                    "INSERT INTO \"SYS$CON\"(OWNER, NAME, TYPE, OBJ_ID, COLUMNS, SEARCH_CONDITION, STATUS) "
                    "VALUES(?, ?, ?, ?, ?, ?, ?)"));
    con.bind(1, owner)
        .bind(2, name)
        .bind(3, k.type)
        .bind(4, tableId)
        .bind(5, k.columns.join(QLatin1Char(',')));
    con.bind(6, k.type == QLatin1String("C") ? k.condition : QString());
    con.bind(7, k.enabled ? QStringLiteral("ENABLED") : QStringLiteral("DISABLED")).run();
    const qint64 id = sqlite3_last_insert_rowid(db);
    if (k.initiallyDeferred && !k.deferrable)
        throw OraError(2447, QStringLiteral("cannot defer a constraint that is not deferrable"), k.pos);
    if (k.deferrable) {
        Sql defer(db, QStringLiteral("INSERT INTO \"SYS$CONDEFER\"(CON_ID, DEFERRED) VALUES(?, ?)"));
        defer.bind(1, id)
            .bind(2, k.initiallyDeferred ? QStringLiteral("DEFERRED") : QStringLiteral("IMMEDIATE"))
            .run();
    }
    *nameOut = name;
    return id;
}

// The catalog row of a column whose type a query's result gave.
SqlType insertResultColumn(sqlite3* db, qint64 objectId, int position, const qzdb::ColumnInfo& info,
                           bool notNull)
{
    SqlType t;
    t.type = info.type;
    t.byteSize = info.byteSize;
    t.charLength = info.charLength;
    t.charSemantics = info.charSemantics;
    t.precision = info.precision;
    t.scale = info.scale;
    InsertColumn(db, objectId, position, info.name, t, info.type == OraType::Number && info.precision > 0,
                 info.type == OraType::Number && info.scale != -127, notNull, QString());
    return t;
}

// CREATE TABLE ... AS SELECT names its columns by a list of names without types: "(A, B
// NOT NULL, C CONSTRAINT K PRIMARY KEY)".
bool namesOnly(const Cursor& c)
{
    if (!c.at("(") || (c.peek(1).kind != TokenKind::Ident && c.peek(1).kind != TokenKind::QuotedIdent) ||
        c.at("CONSTRAINT", 1) || c.at("PRIMARY", 1) || c.at("UNIQUE", 1) || c.at("FOREIGN", 1) ||
        c.at("CHECK", 1))
        return false;
    for (const char* word :
         {",", ")", "NOT", "NULL", "CONSTRAINT", "PRIMARY", "UNIQUE", "REFERENCES", "CHECK", "DEFAULT"})
        if (c.at(word, 2))
            return true;
    return false;
}

bool hasOuterMark(const Expr* e)
{
    if (!e)
        return false;
    if (e->outerMark)
        return true;
    for (const auto& a : e->args)
        if (hasOuterMark(a.get()))
            return true;
    return false;
}

// The result columns of a query that select a column of a table with an enabled NOT NULL
// constraint (not an expression of it), which CREATE TABLE ... AS SELECT copies, as Oracle
// does. Only a query block over plain tables, none outer-joined, is looked into; any other
// query copies none.
// Whether the query's select list is only "*" or "t.*".
bool selectsOnlyStars(const QString& query)
{
    std::unique_ptr<Statement> statement;
    try {
        statement = ParseStatement(query);
    } catch (const EDatabaseError&) {
        return false;
    }
    const Select* select = statement->select.get();
    if (!select || !select->setOp.isEmpty() || select->items.empty())
        return false;
    return std::all_of(select->items.begin(), select->items.end(),
                       [](const SelectItem& item) { return item.star; });
}

std::vector<bool> notNullSourceColumns(SampleSession& session, const QString& query, size_t count)
{
    std::vector<bool> out(count, false);
    std::unique_ptr<Statement> statement;
    try {
        statement = ParseStatement(query);
    } catch (const EDatabaseError&) {
        return out;
    }
    const Select* select = statement->select.get();
    if (!select || !select->setOp.isEmpty() || hasOuterMark(select->where.get()))
        return out;
    sqlite3* db = session.connection();
    struct Source
    {
        QString alias;
        qint64 id = 0;
        std::shared_ptr<TableDef> def;
        QSet<QString> notNull;
    };
    std::vector<Source> sources;
    for (const auto& ref : select->from) {
        if (ref->kind != TableRef::Kind::Table || !ref->dbLink.isEmpty())
            return out;
        const QString owner = ref->schema.isEmpty() ? session.context().schema : ref->schema;
        const auto table = FindObject(db, owner, ref->name, {QStringLiteral("TABLE")});
        if (!table)
            return out;
        Source source;
        source.alias = ref->alias.isEmpty() ? ref->name : ref->alias;
        source.id = table->id;
        source.def = LoadTableDef(db, table->id, owner, ref->name);
        Sql checks(db,
                   QStringLiteral("SELECT COLUMNS, SEARCH_CONDITION FROM \"SYS$CON\" WHERE OBJ_ID = ? AND "
                                  "TYPE = 'C' AND STATUS = 'ENABLED'"));
        checks.bind(1, table->id);
        while (checks.step())
            if (checks.text(1) == QStringLiteral("\"%1\" IS NOT NULL").arg(checks.text(0)))
                source.notNull.insert(checks.text(0));
        sources.push_back(std::move(source));
    }
    size_t index = 0;
    auto put = [&](bool notNull) {
        if (index < count)
            out[index] = notNull;
        ++index;
    };
    for (const SelectItem& item : select->items) {
        if (item.star) {
            for (const Source& s : sources) {
                if (!item.starQualifier.isEmpty() && item.starQualifier.last() != s.alias)
                    continue;
                for (const ColumnDef& column : s.def->columns)
                    put(s.notNull.contains(column.name));
            }
            continue;
        }
        const Expr* e = item.expr.get();
        bool notNull = false;
        if (e && e->kind == ExprKind::Column && !e->parts.isEmpty()) {
            const QString column = e->parts.last();
            const QString qualifier = e->parts.size() > 1 ? e->parts[e->parts.size() - 2] : QString();
            int holders = 0;
            for (const Source& s : sources) {
                if (!qualifier.isEmpty() && qualifier != s.alias)
                    continue;
                for (const ColumnDef& c : s.def->columns) {
                    if (c.name == column) {
                        ++holders;
                        notNull = s.notNull.contains(column);
                    }
                }
            }
            notNull = notNull && holders == 1;
        }
        put(notNull);
    }
    if (index != count)
        return std::vector<bool>(count, false);
    return out;
}

} // namespace

void CreateTableFromQuery(SampleSession& session, const QString& owner, const QString& name,
                          const TablePhysical& physical, const std::vector<ColumnDeclaration>& named,
                          std::vector<ConstraintDef> constraints, const QString& query, int queryPos,
                          bool fill, const std::function<void(sqlite3*, qint64)>& more)
{
    SessionContext context = session.context();
    std::shared_ptr<Translation> translation;
    try {
        translation = Translate(query, session.database(), context);
    } catch (const EDatabaseError& e) {
        EDatabaseError moved = e;
        moved.setErrorOffset(e.errorOffset() > 0 ? e.errorOffset() + queryPos - 1 : 0);
        throw moved;
    }
    if (translation->type != StatementType::Select)
        throw OraError(928, QStringLiteral("missing SELECT keyword"), queryPos);
    if (!translation->binds.empty())
        throw OraError(1027, QStringLiteral("bind variables not allowed for data definition operations"),
                       queryPos);
    std::vector<qzdb::ColumnInfo> columns = translation->columns;
    if (!named.empty()) {
        if (named.size() != columns.size())
            throw OraError(1730, QStringLiteral("invalid number of column names specified"), queryPos);
        for (size_t i = 0; i < columns.size(); ++i)
            columns[i].name = named[i].name;
    }
    // An expression's label (COUNT(*), A+1, 'x') is no column name: it needs an alias. The
    // columns of "*" are names, whatever characters they hold.
    static const QRegularExpression expression(QStringLiteral("[()'|+*/,<>=-]"));
    const bool starsOnly = selectsOnlyStars(query);
    QSet<QString> names;
    for (const qzdb::ColumnInfo& info : columns) {
        if (info.name.isEmpty() || (named.empty() && !starsOnly && expression.match(info.name).hasMatch()))
            throw OraError(998, QStringLiteral("must name this expression with a column alias"), queryPos);
        if (names.contains(info.name))
            throw OraError(957, QStringLiteral("duplicate column name"), queryPos);
        names.insert(info.name);
        if (info.type == OraType::IntervalDS || info.type == OraType::IntervalYM ||
            info.type == OraType::Unmappable)
            throw Unimplemented(QStringLiteral("CREATE TABLE AS SELECT of ") + info.typeName, queryPos);
    }
    for (const ConstraintDef& k : constraints)
        for (const QString& col : k.columns)
            if (!names.contains(col))
                throw OraError(904, QStringLiteral("\"%1\": invalid identifier").arg(col), k.pos);
    // NOT NULL copied from the source, unless the list declares it itself.
    const std::vector<bool> copied = notNullSourceColumns(session, query, columns.size());
    std::vector<bool> notNull(columns.size(), false);
    std::vector<ConstraintDef> copiedConstraints;
    for (size_t i = 0; i < columns.size(); ++i) {
        const bool declared = i < named.size() && named[i].notNull;
        notNull[i] = declared || copied[i];
        if (copied[i] && !declared) {
            ConstraintDef k;
            k.type = QStringLiteral("C");
            k.columns = QStringList{columns[i].name};
            k.condition = QStringLiteral("\"%1\" IS NOT NULL").arg(columns[i].name);
            copiedConstraints.push_back(k);
        }
        for (const ConstraintDef& k : constraints)
            if (k.type == QLatin1String("P") && k.columns.contains(columns[i].name))
                notNull[i] = true;
    }
    constraints.insert(constraints.begin(), copiedConstraints.begin(), copiedConstraints.end());
    InDdl(session, [&](sqlite3* db) {
        const QString tablespace =
            physical.tablespace.isEmpty() ? defaultTablespace(db, owner) : physical.tablespace;
        CheckTablespace(db, tablespace);
        const qint64 tableId = AddObject(session, owner, name, QStringLiteral("TABLE"), 1);
        QStringList sqliteColumns, quoted;
        for (size_t i = 0; i < columns.size(); ++i) {
            const qzdb::ColumnInfo& info = columns[i];
            const SqlType t = insertResultColumn(db, tableId, static_cast<int>(i) + 1, info, notNull[i]);
            sqliteColumns << SqliteQuote(info.name) + QLatin1Char(' ') + StorageType(t);
            quoted << SqliteQuote(info.name);
        }
        const QString table = SqliteQuote(QStringLiteral("O%1").arg(tableId));
        ExecSqlite(
            db, QStringLiteral("CREATE TABLE %1(%2)").arg(table, sqliteColumns.join(QStringLiteral(", "))));
        insertTableRow(db, tableId, tablespace, physical);
        if (fill)
            ExecSqlite(db, QStringLiteral("INSERT INTO %1(%2) SELECT * FROM (%3)")
                               .arg(table, quoted.join(QStringLiteral(", ")), translation->sql));
        // The rows are in: they meet the constraints as rows being inserted.
        AddConstraints(session, owner, tableId, tablespace, constraints, RowCheck::Inserted);
        if (more)
            more(db, tableId);
    });
}

namespace {

// CREATE TABLE ... AS SELECT: the columns take the query's names (or the list's) and types,
// and the NOT NULL constraints of the columns selected as they are; the rows are copied.
void createTableAsSelect(SampleSession& session, const QString& owner, const QString& name,
                         const TablePhysical& physical, const std::vector<ColumnDeclaration>& named,
                         std::vector<ConstraintDef> constraints, Cursor& c)
{
    const int queryPos = c.pos();
    const QString query = c.rawUntil({});
    c.expectEnd();
    CreateTableFromQuery(session, owner, name, physical, named, std::move(constraints), query, queryPos, true,
                         {});
}

// CREATE GLOBAL TEMPORARY TABLE ... ON COMMIT DELETE ROWS AS SELECT: the table takes the
// query's columns; the DDL's commit empties the session's rows, so none are copied.
void createTemporaryTableAsSelect(SampleSession& session, const QString& owner, const QString& name,
                                  const TablePhysical& physical, const std::vector<ColumnDeclaration>& named,
                                  std::vector<ConstraintDef> constraints, Cursor& c, bool preserveRows,
                                  int pos)
{
    if (preserveRows)
        throw Unimplemented(QStringLiteral("CREATE GLOBAL TEMPORARY TABLE ON COMMIT PRESERVE ROWS AS SELECT"),
                            pos);
    for (const ConstraintDef& k : constraints)
        if (k.type == QLatin1String("R"))
            throw OraError(
                14455,
                QStringLiteral("attempt to create referential integrity constraint on temporary table"),
                k.pos);
    const int queryPos = c.pos();
    const QString query = c.rawUntil({});
    c.expectEnd();
    CreateTableFromQuery(session, owner, name, physical, named, std::move(constraints), query, queryPos,
                         false, [](sqlite3* db, qint64 tableId) {
                             Sql row(db, QStringLiteral("INSERT INTO \"SYS$TEMPTAB\"(OBJ_ID, DURATION) "
                                                        "VALUES(?, 'SYS$TRANSACTION')"));
                             row.bind(1, tableId).run();
                         });
}

} // namespace

// Creates the unique index behind a primary or unique key (named after the constraint).
qint64 CreateKeyIndex(SampleSession& session, const QString& owner, qint64 tableId, const QString& name,
                      const QStringList& columns, const QString& tablespace)
{
    sqlite3* db = session.connection();
    const qint64 id = AddObject(session, owner, name, QStringLiteral("INDEX"), 4);
    Sql ind(db, QStringLiteral("INSERT INTO \"SYS$IND\"(OBJ_ID, TABLE_OBJ_ID, UNIQUENESS, COLUMNS, "
                               "TABLESPACE_NAME, SQLITE_NAME) "
                               "VALUES(?, ?, 'UNIQUE', ?, ?, ?)"));
    const QString sqliteName = QStringLiteral("I%1").arg(id);
    ind.bind(1, id)
        .bind(2, tableId)
        .bind(3, columns.join(QLatin1Char(',')))
        .bind(4, tablespace)
        .bind(5, sqliteName)
        .run();
    if (!CreateSqliteIndex(db, sqliteName, tableId, columns, true))
        throw OraError(2437,
                       QStringLiteral("cannot validate (%1.%2) - primary key violated").arg(owner, name));
    return id;
}

bool ParseIndexOrganizationClause(SampleSession& session, Cursor& c, IndexOrganization& iot)
{
    if (c.accept("PCTTHRESHOLD")) {
        iot.pctThreshold = c.integer().toLongLong();
    } else if (c.accept("INCLUDING")) {
        iot.including = c.name();
    } else if (c.accept("OVERFLOW")) {
        iot.overflow = TablePhysical{};
    } else if (c.at("MAPPING") && c.at("TABLE", 1)) {
        throw Unimplemented(QStringLiteral("MAPPING TABLE"), c.pos());
    } else if (c.at("COMPRESS") && c.peek(1).kind == TokenKind::Number) {
        c.take();
        c.take();
    } else if (iot.overflow && ParsePhysicalClause(session, c, *iot.overflow)) {
    } else {
        return false;
    }
    return true;
}

void OrganizeByIndex(SampleSession& session, sqlite3* db, const QString& owner, qint64 tableId,
                     const IndexOrganization& iot)
{
    // The primary key's index holds the rows: IOT - TOP, named SYS_IOT_TOP_n when the key's
    // name was generated.
    Sql key(db, QStringLiteral("SELECT C.NAME, X.INDEX_OBJ_ID FROM \"SYS$CON\" C JOIN \"SYS$CONX\" X "
                               "ON X.CON_ID = C.CON_ID WHERE C.OBJ_ID = ? AND C.TYPE = 'P'"));
    key.bind(1, tableId);
    if (key.step()) {
        const QString constraint = key.text(0);
        const qint64 index = key.integer(1);
        key.reset();
        Sql type(db, QStringLiteral("UPDATE \"SYS$IND\" SET INDEX_TYPE = 'IOT - TOP' WHERE OBJ_ID = ?"));
        type.bind(1, index).run();
        if (constraint.startsWith(QLatin1String("SYS_C"))) {
            Sql rename(db, QStringLiteral("UPDATE \"SYS$OBJ\" SET NAME = ? WHERE OBJ_ID = ?"));
            rename.bind(1, QStringLiteral("SYS_IOT_TOP_%1").arg(tableId)).bind(2, index).run();
        }
    }
    if (!iot.including.isEmpty()) {
        Sql has(db, QStringLiteral("SELECT 1 FROM \"SYS$COL\" WHERE OBJ_ID = ? AND NAME = ?"));
        has.bind(1, tableId).bind(2, iot.including);
        if (!has.step())
            throw OraError(904, QStringLiteral("\"%1\": invalid identifier").arg(iot.including));
    }
    Sql row(db, QStringLiteral("INSERT INTO \"SYS$IOT\"(OBJ_ID, IOT_TYPE, PCT_THRESHOLD, INCLUDING_COLUMN) "
                               "VALUES(?, 'IOT', ?, ?)"));
    row.bind(1, tableId).bind(2, iot.pctThreshold.value_or(50));
    row.bind(3, iot.including.isEmpty() ? QString() : iot.including).run();
    if (iot.overflow) {
        // The overflow segment is a table of the dictionary only: its rows stay in the table.
        const qint64 overflow = AddObject(session, owner, QStringLiteral("SYS_IOT_OVER_%1").arg(tableId),
                                          QStringLiteral("TABLE"), 1);
        TablePhysical p = *iot.overflow;
        if (p.tablespace.isEmpty()) {
            Sql tablespace(db, QStringLiteral("SELECT TABLESPACE_NAME FROM \"SYS$TAB\" WHERE OBJ_ID = ?"));
            tablespace.bind(1, tableId);
            if (tablespace.step())
                p.tablespace = tablespace.text(0);
        } else {
            CheckTablespace(db, p.tablespace);
        }
        WriteTablePhysical(db, overflow, p);
        Sql over(db,
                 QStringLiteral(
                     "INSERT INTO \"SYS$IOT\"(OBJ_ID, IOT_TYPE, IOT_OBJ_ID) VALUES(?, 'IOT_OVERFLOW', ?)"));
        over.bind(1, overflow).bind(2, tableId).run();
    }
}

namespace {

EDatabaseError notForTemporaryTables(int pos)
{
    return OraError(14451, QStringLiteral("unsupported feature with temporary table"), pos);
}

// CREATE TABLE t OF type [(constraints)] [...]: a table whose columns are the attributes of
// an object type, made as the same statement with those columns written out.
void createObjectTable(SampleSession& session, Cursor& c, const QString& owner, const QString& name,
                       bool temporary)
{
    const int typePos = c.pos();
    const auto [typeSchema, typeName] = c.qualified(902);
    const std::optional<Object> type = FindObject(
        session.connection(), typeSchema.isEmpty() ? owner : typeSchema, typeName, {QStringLiteral("TYPE")});
    if (!type)
        throw OraError(902, QStringLiteral("invalid datatype"), typePos);
    QStringList names, columns;
    Sql attributes(session.connection(), QStringLiteral("SELECT ATTR_NAME, ATTR_TYPE FROM \"SYS$TYPEATTR\" "
                                                        "WHERE OBJ_ID = ? ORDER BY ATTR_NO"));
    attributes.bind(1, type->id);
    while (attributes.step()) {
        names << attributes.text(0);
        columns << SqliteQuote(attributes.text(0)) + QLatin1Char(' ') + attributes.text(1);
    }
    attributes.reset();
    // A collection or a type only named has no attributes to make rows of.
    if (columns.isEmpty())
        throw OraError(22913, QStringLiteral("must specify table name for nested table column or attribute"),
                       typePos);
    // In parentheses: constraints of the attributes (NAME NOT NULL) and of the table.
    QStringList tableConstraints;
    if (c.accept("(")) {
        do {
            const int itemPos = c.pos();
            const QString item = c.rawUntil({QStringLiteral(","), QStringLiteral(")")});
            Cursor words(item);
            if (AtTableConstraint(words)) {
                tableConstraints << item;
                continue;
            }
            const QString attribute = words.name();
            const qsizetype column = names.indexOf(attribute);
            if (column < 0)
                throw OraError(904, QStringLiteral("\"%1\": invalid identifier").arg(attribute), itemPos);
            columns[column] += QLatin1Char(' ') + words.rest();
        } while (c.accept(","));
        c.expect(")");
    }
    const QString tail = c.rest();
    const QString list = (columns + tableConstraints).join(QStringLiteral(", ")) + QLatin1Char(')');
    Cursor again(QStringLiteral("%1.%2 (%3 %4").arg(SqliteQuote(owner), SqliteQuote(name), list, tail));
    const std::pair<QString, QString> rowType{type->owner, type->name};
    CreateTable(session, again, temporary, &rowType);
}

} // namespace

namespace {

// A sequence's options as CREATE SEQUENCE (or an identity column) gives them, checked.
struct SequenceOptions
{
    QString increment = QStringLiteral("1");
    QString start;
    QString minValue;
    QString maxValue;
    bool cycle = false;
    bool order = false;
    qint64 cache = 20;
};

SequenceOptions parseSequenceOptions(Cursor& c)
{
    SequenceOptions o;
    while (!c.atEnd()) {
        if (c.accept("INCREMENT")) {
            c.expect("BY");
            o.increment = c.integer();
        } else if (c.accept("START")) {
            c.expect("WITH");
            o.start = c.integer();
        } else if (c.accept("MAXVALUE")) {
            o.maxValue = c.integer();
        } else if (c.accept("MINVALUE")) {
            o.minValue = c.integer();
        } else if (c.accept("NOMAXVALUE")) {
            o.maxValue.clear();
        } else if (c.accept("NOMINVALUE")) {
            o.minValue.clear();
        } else if (c.accept("CYCLE")) {
            o.cycle = true;
        } else if (c.accept("NOCYCLE")) {
            o.cycle = false;
        } else if (c.accept("CACHE")) {
            o.cache = c.integer().toLongLong();
            if (o.cache < 2)
                c.fail(4010, QStringLiteral("the number of values to CACHE must be greater than 1"));
        } else if (c.accept("NOCACHE")) {
            o.cache = 0;
        } else if (c.accept("ORDER")) {
            o.order = true;
        } else if (c.accept("NOORDER")) {
            o.order = false;
        } else {
            c.fail(933, QStringLiteral("SQL command not properly ended"));
        }
    }
    const long double step = o.increment.toDouble();
    if (step == 0)
        throw OraError(4002, QStringLiteral("INCREMENT must be a non-zero integer"));
    if (o.minValue.isEmpty())
        o.minValue = step > 0 ? QStringLiteral("1") : QStringLiteral("-99999999999999999999999999");
    if (o.maxValue.isEmpty())
        o.maxValue = step > 0 ? QStringLiteral("9999999999999999999999999999") : QStringLiteral("-1");
    if (o.start.isEmpty())
        o.start = step > 0 ? o.minValue : o.maxValue;
    if (o.minValue.toDouble() >= o.maxValue.toDouble())
        throw OraError(4004, QStringLiteral("MINVALUE must be less than MAXVALUE"));
    if (o.start.toDouble() < o.minValue.toDouble())
        throw OraError(4006, QStringLiteral("START WITH cannot be less than MINVALUE"));
    if (o.start.toDouble() > o.maxValue.toDouble())
        throw OraError(4008, QStringLiteral("START WITH cannot be more than MAXVALUE"));
    return o;
}

qint64 writeSequence(SampleSession& session, sqlite3* db, const QString& owner, const QString& name,
                     const SequenceOptions& o)
{
    const qint64 id = AddObject(session, owner, name, QStringLiteral("SEQUENCE"), 1);
    Sql seq(db,
            QStringLiteral(
                "INSERT INTO \"SYS$SEQ\"(OBJ_ID, MIN_VALUE, MAX_VALUE, INCREMENT_BY, CYCLE_FLAG, ORDER_FLAG, "
                "CACHE_SIZE, LAST_NUMBER) VALUES(?, ?, ?, ?, ?, ?, ?, ?)"));
    seq.bind(1, id).bind(2, o.minValue).bind(3, o.maxValue).bind(4, o.increment.toLongLong());
    seq.bind(5, o.cycle ? QStringLiteral("Y") : QStringLiteral("N"))
        .bind(6, o.order ? QStringLiteral("Y") : QStringLiteral("N"));
    seq.bind(7, o.cache).bind(8, o.start).run();
    return id;
}

} // namespace

void CheckIdentityColumn(const ColumnDeclaration& col, const SqlType& type)
{
    if (type.type != OraType::Number && type.type != OraType::Float)
        throw OraError(30675, QStringLiteral("identity column must be a numeric type"), col.pos + 1);
    if (!col.defaultText.isEmpty())
        throw OraError(30674, QStringLiteral("identity column cannot have a default value"), col.pos + 1);
    Cursor options(col.identityOptions);
    parseSequenceOptions(options);
}

IdentitySequence AddIdentitySequence(SampleSession& session, sqlite3* db, const QString& owner,
                                     qint64 tableId, const ColumnDeclaration& col, qint64 rowsBefore)
{
    // The identity's values come from a sequence named after the table's object id.
    const QString sequence = QStringLiteral("ISEQ$$_%1").arg(tableId);
    Cursor options(col.identityOptions);
    SequenceOptions o = parseSequenceOptions(options);
    IdentitySequence out;
    out.start = o.start.toLongLong();
    out.increment = o.increment.toLongLong();
    // Rows already there have taken the first values.
    if (rowsBefore > 0) {
        const qint64 next = out.start + rowsBefore * out.increment;
        const qint64 last = next - out.increment;
        if ((out.increment > 0 && last > o.maxValue.toDouble()) ||
            (out.increment < 0 && last < o.minValue.toDouble()))
            throw OraError(8004,
                           QStringLiteral("sequence %1.NEXTVAL exceeds %2 and cannot be instantiated")
                               .arg(sequence, QLatin1String(out.increment > 0 ? "MAXVALUE" : "MINVALUE")));
        o.start = QString::number(next);
    }
    const qint64 sequenceId = writeSequence(session, db, owner, sequence, o);
    Sql row(db, QStringLiteral("INSERT INTO \"SYS$IDENTITY\"(OBJ_ID, NAME, GENERATION, SEQ_OBJ_ID) "
                               "VALUES(?, ?, ?, ?)"));
    row.bind(1, tableId).bind(2, col.name).bind(3, col.identity).bind(4, sequenceId).run();
    out.defaultText = QStringLiteral("\"%1\".\"%2\".nextval").arg(owner, sequence);
    return out;
}

void CreateTable(SampleSession& session, Cursor& c, bool temporary, const std::pair<QString, QString>* ofType)
{
    const int pos = c.pos();
    const auto [schema, name] = c.qualified(903);
    CheckNameLength(session, name, pos);
    const QString owner = CreationSchema(session, schema, QStringLiteral("TABLE"), pos);
    if (c.accept("OF"))
        return createObjectTable(session, c, owner, name, temporary);
    if (!c.at("(") || namesOnly(c)) {
        // CREATE TABLE [(names with their constraints)] ... AS SELECT
        std::vector<ColumnDeclaration> named;
        std::vector<ConstraintDef> constraints;
        if (c.accept("(")) {
            do {
                if (AtTableConstraint(c)) {
                    constraints.push_back(ParseTableConstraint(c));
                    continue;
                }
                ColumnDeclaration col = ParseColumnName(session, c);
                ParseColumnClauses(c, col, constraints);
                named.push_back(std::move(col));
            } while (c.accept(","));
            c.expect(")");
        }
        TablePhysical physical;
        bool preserveRows = false;
        while (!c.at("AS")) {
            if (temporary && c.at("ON") && c.at("COMMIT", 1)) {
                c.take();
                c.take();
                preserveRows = c.accept("PRESERVE");
                if (!preserveRows)
                    c.expect("DELETE");
                c.expect("ROWS");
            } else if (!ParsePhysicalClause(session, c, physical)) {
                c.fail(922, QStringLiteral("missing or invalid option"));
            }
        }
        c.expect("AS");
        if (temporary)
            return createTemporaryTableAsSelect(session, owner, name, physical, named, constraints, c,
                                                preserveRows, pos);
        return createTableAsSelect(session, owner, name, physical, named, constraints, c);
    }
    c.expect("(");
    std::vector<ColumnDeclaration> columns;
    std::vector<ColumnTypeInfo> types;
    std::vector<std::optional<UserTypeColumn>> userTypes;
    std::vector<ConstraintDef> constraints;
    QSet<QString> names;
    int identityColumn = -1;
    do {
        if (AtTableConstraint(c)) {
            constraints.push_back(ParseTableConstraint(c));
            continue;
        }
        ColumnDeclaration col = ParseColumnName(session, c);
        if (names.contains(col.name))
            throw OraError(957, QStringLiteral("duplicate column name"), col.pos + 1);
        names.insert(col.name);
        // A virtual column may leave its type to its expression.
        std::optional<UserTypeColumn> userType;
        if (!AtVirtualColumnClause(c)) {
            userType = ParseUserTypeColumn(session, c, owner);
            if (userType)
                col.typeName = userType->typeName;
            else
                ParseColumnType(c, col);
        }
        if (AtIdentityClause(c))
            ParseIdentityClause(session, c, col);
        else if (AtVirtualColumnClause(c))
            ParseVirtualColumnClause(session, c, col);
        types.push_back(userType                 ? UserTypeColumnType()
                        : col.typeName.isEmpty() ? ColumnTypeInfo{}
                                                 : ResolveColumnType(col));
        userTypes.push_back(userType);
        const bool identity = !col.identity.isEmpty();
        ParseColumnClauses(c, col, constraints);
        if (identity) {
            CheckIdentityColumn(col, types.back().type);
            if (identityColumn >= 0)
                throw OraError(30669, QStringLiteral("table can have only one identity column"), col.pos + 1);
            identityColumn = static_cast<int>(columns.size());
        }
        if (!col.virtualExpression.isEmpty() && !col.defaultText.isEmpty())
            throw OraError(54025, QStringLiteral("Virtual Columns cannot have a default value"), col.pos + 1);
        CheckColumnDefault(session, col.defaultText, col.pos + 1);
        CheckDefaultOnNull(session, col);
        columns.push_back(std::move(col));
    } while (c.accept(","));
    c.expect(")");
    TablePhysical physical;
    std::optional<Partitioning> partitioning;
    std::optional<ClusterMembership> cluster;
    std::optional<IndexOrganization> iot;
    std::vector<LobStorage> lobs;
    std::vector<NestedTableStorage> nestedTables;
    // A temporary table's rows last for the transaction unless kept for the session.
    QString duration = QStringLiteral("SYS$TRANSACTION");
    while (!c.atEnd()) {
        if (temporary && (c.at("PARTITION") || c.at("CLUSTER") || c.at("ORGANIZATION"))) {
            throw notForTemporaryTables(c.pos());
        } else if (temporary && c.at("ON") && c.at("COMMIT", 1)) {
            c.take();
            c.take();
            if (c.accept("PRESERVE"))
                duration = QStringLiteral("SYS$SESSION");
            else
                c.expect("DELETE");
            c.expect("ROWS");
        } else if (c.at("LOB") && c.at("(", 1)) {
            c.take();
            lobs.push_back(ParseLobStorage(c));
        } else if (c.at("NESTED") && c.at("TABLE", 1)) {
            c.take();
            c.take();
            nestedTables.push_back(ParseNestedTableClause(session, c));
        } else if (!partitioning && c.at("PARTITION") && c.at("BY", 1)) {
            c.take();
            c.take();
            partitioning = ParsePartitioning(c);
        } else if (!cluster && c.accept("CLUSTER")) {
            cluster = ParseClusterClause(c);
        } else if (c.at("ORGANIZATION")) {
            c.take();
            if (c.accept("INDEX"))
                iot = IndexOrganization{};
            else if (!c.accept("HEAP"))
                throw Unimplemented(QStringLiteral("ORGANIZATION ") + c.peek().raw(), c.pos());
        } else if (iot && ParseIndexOrganizationClause(session, c, *iot)) {
        } else if (!ParsePhysicalClause(session, c, physical)) {
            throw Unimplemented(QStringLiteral("CREATE TABLE clause ") + c.peek().raw(), c.pos());
        }
    }
    if (columns.empty())
        throw OraError(904, QStringLiteral("\"\": invalid identifier"), pos);
    CheckNestedTables(columns, userTypes, nestedTables, name);

    int primaryKeys = 0;
    for (const ConstraintDef& k : constraints) {
        if (k.type == QLatin1String("P"))
            ++primaryKeys;
        for (const QString& col : k.columns)
            if (!names.contains(col))
                throw OraError(904, QStringLiteral("\"%1\": invalid identifier").arg(col), k.pos);
    }
    if (primaryKeys > 1)
        throw OraError(2260, QStringLiteral("table can have only one primary key"));
    for (const ConstraintDef& k : constraints)
        if (temporary && k.type == QLatin1String("R"))
            throw OraError(
                14455,
                QStringLiteral("attempt to create referential integrity constraint on temporary table"),
                k.pos);
    if (iot && primaryKeys == 0)
        throw OraError(25175, QStringLiteral("no PRIMARY KEY constraint found"), pos);
    // A primary key makes its columns NOT NULL.
    for (const ConstraintDef& k : constraints)
        if (k.type == QLatin1String("P"))
            for (ColumnDeclaration& col : columns)
                if (k.columns.contains(col.name))
                    col.notNull = true;
    // Virtual columns: SQLite's generated columns over the stored ones, typed by their
    // expression unless declared.
    std::vector<QString> generated(columns.size());
    {
        TableDef stored;
        stored.owner = owner;
        stored.name = name;
        QStringList virtualColumns;
        for (size_t i = 0; i < columns.size(); ++i) {
            if (columns[i].virtualExpression.isEmpty())
                stored.columns.push_back(
                    ColumnDef{columns[i].name, types[i].type, QString(), false, QString()});
            else
                virtualColumns << columns[i].name;
        }
        for (size_t i = 0; i < columns.size(); ++i) {
            if (columns[i].virtualExpression.isEmpty())
                continue;
            CheckVirtualReferences(columns[i], virtualColumns);
            RowExpression e;
            try {
                e = TranslateRowExpression(columns[i].virtualExpression, stored, session.database(),
                                           session.context());
            } catch (EDatabaseError& error) {
                error.setErrorOffset(columns[i].pos + 1);
                throw;
            }
            generated[i] = e.sql;
            if (columns[i].typeName.isEmpty()) {
                types[i].type = e.type;
                types[i].sqliteType = StorageType(e.type);
                types[i].hasPrecision = e.type.type == OraType::Number && e.type.precision > 0;
                types[i].hasScale = e.type.type == OraType::Number && e.type.scale != -127;
            }
        }
    }

    InDdl(session, [&](sqlite3* db) {
        // A temporary table has no segment of its own: no tablespace unless one is named.
        const QString tablespace = !physical.tablespace.isEmpty() ? physical.tablespace
                                   : temporary                    ? QString()
                                                                  : defaultTablespace(db, owner);
        if (!tablespace.isEmpty())
            CheckTablespace(db, tablespace);
        const qint64 tableId = AddObject(session, owner, name, QStringLiteral("TABLE"), 1);
        if (ofType) {
            Sql row(db, QStringLiteral(
                            "INSERT INTO \"SYS$OBJTAB\"(OBJ_ID, TYPE_OWNER, TYPE_NAME) VALUES(?, ?, ?)"));
            row.bind(1, tableId).bind(2, ofType->first).bind(3, ofType->second).run();
        }
        if (temporary) {
            Sql row(db, QStringLiteral("INSERT INTO \"SYS$TEMPTAB\"(OBJ_ID, DURATION) VALUES(?, ?)"));
            row.bind(1, tableId).bind(2, duration).run();
        }
        QStringList sqliteColumns;
        QStringList columnNames;
        for (const ColumnDeclaration& col : columns)
            columnNames << col.name;
        for (size_t i = 0; i < columns.size(); ++i) {
            const ColumnDeclaration& col = columns[i];
            QString defaultText = col.defaultText;
            if (static_cast<int>(i) == identityColumn)
                defaultText = AddIdentitySequence(session, db, owner, tableId, col, 0).defaultText;
            InsertColumn(db, tableId, static_cast<int>(i) + 1, col.name, types[i].type, types[i].hasPrecision,
                         types[i].hasScale, col.notNull, defaultText);
            RecordDefaultOnNull(db, tableId, col);
            QString generatedAs;
            if (!col.virtualExpression.isEmpty()) {
                Sql expression(db, QStringLiteral("INSERT INTO \"SYS$VIRTUALCOL\"(OBJ_ID, NAME, EXPRESSION) "
                                                  "VALUES(?, ?, ?)"));
                expression.bind(1, tableId)
                    .bind(2, col.name)
                    .bind(3, NormalisedExpression(col.virtualExpression, columnNames))
                    .run();
                generatedAs = QStringLiteral(" AS (%1) VIRTUAL").arg(generated[i]);
            }
            sqliteColumns << SqliteQuote(col.name) + QLatin1Char(' ') + types[i].sqliteType + generatedAs +
                                 (col.notNull ? QStringLiteral(" NOT NULL") : QString());
        }
        ExecSqlite(db, QStringLiteral("CREATE TABLE %1(%2)")
                           .arg(SqliteQuote(QStringLiteral("O%1").arg(tableId)),
                                sqliteColumns.join(QStringLiteral(", "))));
        insertTableRow(db, tableId, tablespace, physical);
        RecordUserTypeColumns(session, db, owner, tableId, tablespace, columns, userTypes, nestedTables);
        if (cluster)
            AddTableToCluster(db, owner, tableId, *cluster);
        if (partitioning) {
            std::vector<std::pair<QString, SqlType>> typed;
            for (size_t i = 0; i < columns.size(); ++i)
                typed.emplace_back(columns[i].name, types[i].type);
            CreatePartitions(session, owner, name, tableId, *partitioning, typed, tablespace);
        }

        AddConstraints(session, owner, tableId, tablespace, constraints, RowCheck::None);
        for (const LobStorage& lob : lobs)
            WriteLobStorage(session, db, tableId, lob);
        if (iot)
            OrganizeByIndex(session, db, owner, tableId, *iot);
    });
}

namespace {

// A primary key added to a table makes its columns NOT NULL; a NULL already there stops it.
void keyColumnsNotNull(SampleSession& session, qint64 tableId, const QStringList& columns)
{
    sqlite3* db = session.connection();
    for (const QString& column : columns) {
        Sql null(db, QStringLiteral("SELECT 1 FROM %1 WHERE %2 IS NULL LIMIT 1")
                         .arg(SqliteQuote(QStringLiteral("O%1").arg(tableId)), SqliteQuote(column)));
        if (null.step())
            throw OraError(1449, QStringLiteral("column contains NULL values; cannot alter to NOT NULL"));
        null.reset();
        Sql col(db, QStringLiteral("UPDATE \"SYS$COL\" SET NULLABLE = 'N' WHERE OBJ_ID = ? AND NAME = ?"));
        col.bind(1, tableId).bind(2, column).run();
        RedeclareSqliteColumn(db, tableId, column, std::nullopt, true);
    }
}

} // namespace

namespace {

// The error of a row that breaks a constraint as it is inserted, in place of the error of a
// constraint that cannot be validated over rows already there.
EDatabaseError asInsertedRow(sqlite3* db, const EDatabaseError& e, const QString& owner, qint64 tableId,
                             const ConstraintDef& k, const QString& name)
{
    const auto nullColumn = [&]() -> std::optional<EDatabaseError> {
        for (const QString& column : k.columns) {
            Sql null(db, QStringLiteral("SELECT 1 FROM %1 WHERE %2 IS NULL LIMIT 1")
                             .arg(SqliteQuote(QStringLiteral("O%1").arg(tableId)), SqliteQuote(column)));
            if (!null.step())
                continue;
            Sql table(db, QStringLiteral("SELECT NAME FROM \"SYS$OBJ\" WHERE OBJ_ID = ?"));
            table.bind(1, tableId).step();
            return OraError(1400, QStringLiteral("cannot insert NULL into (\"%1\".\"%2\".\"%3\")")
                                      .arg(owner, table.text(0), column));
        }
        return std::nullopt;
    };
    switch (e.errorCode()) {
    case 1449:
    case 2293:
        if (k.type == QLatin1String("P") ||
            k.condition == QStringLiteral("\"%1\" IS NOT NULL").arg(k.columns.value(0)))
            if (const auto null = nullColumn())
                return *null;
        return OraError(2290, QStringLiteral("check constraint (%1.%2) violated").arg(owner, name));
    case 2437:
    case 2299:
        return OraError(1, QStringLiteral("unique constraint (%1.%2) violated").arg(owner, name));
    case 2298:
        return OraError(
            2291,
            QStringLiteral("integrity constraint (%1.%2) violated - parent key not found").arg(owner, name));
    default:
        return e;
    }
}

} // namespace

void AddConstraints(SampleSession& session, const QString& owner, qint64 tableId, const QString& tablespace,
                    const std::vector<ConstraintDef>& constraints, RowCheck rows)
{
    sqlite3* db = session.connection();
    const bool checkRows = rows != RowCheck::None;
    // Keys first so that a reference to the table itself finds them.
    std::vector<const ConstraintDef*> ordered;
    for (const ConstraintDef& k : constraints)
        if (k.type != QLatin1String("R"))
            ordered.push_back(&k);
    for (const ConstraintDef& k : constraints)
        if (k.type == QLatin1String("R"))
            ordered.push_back(&k);
    for (const ConstraintDef* k : ordered) {
        QString conName;
        const qint64 conId = insertConstraint(session, owner, tableId, *k, &conName);
        try {
            if (k->type == QLatin1String("P") || k->type == QLatin1String("U")) {
                if (checkRows && k->type == QLatin1String("P"))
                    keyColumnsNotNull(session, tableId, k->columns);
                qint64 indexId = 0;
                try {
                    if (k->enabled) {
                        if (!k->indexTablespace.isEmpty())
                            CheckTablespace(db, k->indexTablespace);
                        indexId =
                            CreateKeyIndex(session, owner, tableId, conName, k->columns,
                                           k->indexTablespace.isEmpty() ? tablespace : k->indexTablespace);
                        WriteIndexPhysical(db, indexId, IndexPhysical{k->indexPhysical, {}}, true);
                    }
                } catch (const EDatabaseError& e) {
                    if (e.errorCode() == 2437 && k->type == QLatin1String("U"))
                        throw OraError(2299,
                                       QStringLiteral("cannot validate (%1.%2) - duplicate keys found")
                                           .arg(owner, conName),
                                       k->pos);
                    throw;
                }
                Sql x(db, QStringLiteral("INSERT INTO \"SYS$CONX\"(CON_ID, INDEX_OBJ_ID) VALUES(?, ?)"));
                x.bind(1, conId);
                if (indexId)
                    x.bind(2, indexId);
                else
                    x.bindNull(2);
                x.run();
            } else if (k->type == QLatin1String("R")) {
                const QString refOwner = k->refSchema.isEmpty() ? owner : k->refSchema;
                const auto ref = FindObject(db, refOwner, k->refTable, {QStringLiteral("TABLE")});
                if (!ref)
                    throw OraError(942, QStringLiteral("table or view does not exist"), k->pos);
                // The referenced key: the given columns, or the primary key.
                Sql keys(db, QStringLiteral("SELECT CON_ID, COLUMNS, TYPE FROM \"SYS$CON\" WHERE OBJ_ID = ? "
                                            "AND TYPE IN ('P', 'U') "
                                            "ORDER BY TYPE"));
                keys.bind(1, ref->id);
                qint64 refCon = 0;
                while (keys.step()) {
                    const QStringList keyColumns = keys.text(1).split(QLatin1Char(','));
                    if ((k->refColumns.isEmpty() && keys.text(2) == QLatin1String("P")) ||
                        keyColumns == k->refColumns) {
                        refCon = keys.integer(0);
                        if (k->refColumns.isEmpty() && keyColumns.size() != k->columns.size())
                            throw OraError(
                                2256,
                                QStringLiteral("number of referencing columns must match referenced columns"),
                                k->pos);
                        break;
                    }
                }
                if (!refCon)
                    throw OraError(
                        k->refColumns.isEmpty() ? 2268 : 2270,
                        k->refColumns.isEmpty()
                            ? QStringLiteral("referenced table does not have a primary key")
                            : QStringLiteral("no matching unique or primary key for this column-list"),
                        k->pos);
                if (!k->refColumns.isEmpty() && k->refColumns.size() != k->columns.size())
                    throw OraError(
                        2256, QStringLiteral("number of referencing columns must match referenced columns"),
                        k->pos);
                Sql x(db, QStringLiteral("INSERT INTO \"SYS$CONX\"(CON_ID, R_CON_ID, DELETE_RULE, VALIDATED) "
                                         "VALUES(?, ?, ?, ?)"));
                x.bind(1, conId).bind(2, refCon).bind(3, k->deleteRule);
                x.bind(4, k->validated ? QStringLiteral("VALIDATED") : QStringLiteral("NOT VALIDATED")).run();
            } else if (!k->validated) {
                Sql x(db, QStringLiteral(
                              "INSERT INTO \"SYS$CONX\"(CON_ID, VALIDATED) VALUES(?, 'NOT VALIDATED')"));
                x.bind(1, conId).run();
            }
            // Rows already there must pass a new enabled CHECK or foreign key.
            if (checkRows && k->enabled && k->validated &&
                (k->type == QLatin1String("R") || k->type == QLatin1String("C")))
                ValidateConstraint(session, conId);
        } catch (const EDatabaseError& e) {
            if (rows != RowCheck::Inserted)
                throw;
            throw asInsertedRow(db, e, owner, tableId, *k, conName);
        }
    }
}

QString AddHiddenIndexColumn(SampleSession& session, sqlite3* db, const QString& tableOwner,
                             const QString& tableName, qint64 tableId, const IndexKey& key)
{
    const QStringList tableColumns = ColumnNames(db, tableId);
    const QString expression = key.column.isEmpty() ? NormalisedExpression(key.expression, tableColumns)
                                                    : QLatin1Char('"') + key.column + QLatin1Char('"');
    // The expression's type, and its errors (ORA-00904 ...), as a query of the table gives them.
    SessionContext context = session.context();
    std::shared_ptr<Translation> translation;
    try {
        translation =
            Translate(QStringLiteral("SELECT %1 FROM \"%2\".\"%3\"")
                          .arg(key.column.isEmpty() ? key.expression : expression, tableOwner, tableName),
                      session.database(), context);
    } catch (EDatabaseError& e) {
        e.setErrorOffset(key.pos);
        throw;
    }
    const qzdb::ColumnInfo info = translation->columns.at(0);
    Sql next(
        db, QStringLiteral("SELECT max((SELECT coalesce(max(COL_ID), 0) FROM \"SYS$COL\" WHERE OBJ_ID = ?1), "
                           "(SELECT coalesce(max(INTERNAL_COLUMN_ID), 0) FROM \"SYS$HIDDENCOL\" "
                           "WHERE OBJ_ID = ?1)) + 1"));
    next.bind(1, tableId);
    next.step();
    const qint64 internalId = next.integer(0);
    next.reset();
    const QString name = QStringLiteral("SYS_NC%1$").arg(internalId, 5, 10, QLatin1Char('0'));
    const bool character = info.charLength > 0;
    Sql hidden(db, QStringLiteral(
                       "INSERT INTO \"SYS$HIDDENCOL\"(OBJ_ID, NAME, INTERNAL_COLUMN_ID, DATA_TYPE, "
                       "DATA_LENGTH, CHAR_LENGTH, CHAR_USED, EXPRESSION) VALUES(?, ?, ?, ?, ?, ?, ?, ?)"));
    hidden.bind(1, tableId).bind(2, name).bind(3, internalId);
    hidden.bind(4, info.typeName.section(QLatin1Char('('), 0, 0)).bind(5, static_cast<qint64>(info.byteSize));
    character ? hidden.bind(6, static_cast<qint64>(info.charLength)) : hidden.bindNull(6);
    hidden.bind(7, character ? (info.charSemantics ? QStringLiteral("C") : QStringLiteral("B")) : QString());
    hidden.bind(8, expression).run();
    return name;
}

namespace {

// CREATE INDEX ... ON CLUSTER: one per indexed cluster, over its key; the catalog row only
// (the clustered tables are ordinary tables).
void createClusterIndex(SampleSession& session, Cursor& c, const QString& owner, const QString& name,
                        bool kind, int clusterPos)
{
    const auto [clusterSchema, clusterName] = c.qualified(903);
    if (kind)
        throw Unimplemented(QStringLiteral("unique or bitmap cluster index"), clusterPos);
    TablePhysical physical;
    bool invisible = false;
    while (!c.atEnd()) {
        if (c.at("INVISIBLE") || c.at("VISIBLE")) {
            if (!ServerAtLeast(session, "11.1"))
                c.fail(922, QStringLiteral("missing or invalid option"));
            invisible = c.take().is("INVISIBLE");
        } else if (!ParsePhysicalClause(session, c, physical)) {
            throw Unimplemented(QStringLiteral("CREATE INDEX clause ") + c.peek().raw(), c.pos());
        }
    }
    InDdl(session, [&](sqlite3* db) {
        const QString clusterOwner = clusterSchema.isEmpty() ? session.context().schema : clusterSchema;
        const auto cluster = FindObject(db, clusterOwner, clusterName, {QStringLiteral("CLUSTER")});
        if (!cluster)
            throw OraError(943, QStringLiteral("cluster does not exist"), clusterPos);
        Sql existing(db, QStringLiteral("SELECT 1 FROM \"SYS$IND\" WHERE TABLE_OBJ_ID = ?"));
        existing.bind(1, cluster->id);
        if (existing.step())
            throw OraError(2033, QStringLiteral("a cluster index for this cluster already exists"),
                           clusterPos);
        existing.reset();
        const QString tablespace =
            physical.tablespace.isEmpty() ? defaultTablespace(db, owner) : physical.tablespace;
        CheckTablespace(db, tablespace);
        const qint64 id = AddObject(session, owner, name, QStringLiteral("INDEX"), 4);
        Sql ind(db, QStringLiteral(
                        "INSERT INTO \"SYS$IND\"(OBJ_ID, TABLE_OBJ_ID, INDEX_TYPE, UNIQUENESS, COLUMNS, "
                        "TABLESPACE_NAME, VISIBILITY) VALUES(?, ?, 'CLUSTER', 'NONUNIQUE', ?, ?, ?)"));
        ind.bind(1, id).bind(2, cluster->id).bind(3, ColumnNames(db, cluster->id).join(QLatin1Char(',')));
        ind.bind(4, tablespace)
            .bind(5, invisible ? QStringLiteral("INVISIBLE") : QStringLiteral("VISIBLE"))
            .run();
    });
}

} // namespace

void CreateIndex(SampleSession& session, Cursor& c, bool unique, bool bitmap)
{
    const int pos = c.pos();
    const auto [schema, name] = c.qualified(953);
    CheckNameLength(session, name, pos);
    const QString owner = schema.isEmpty() ? session.context().schema : schema;
    if (!session.database().userExists(owner))
        throw OraError(1918, QStringLiteral("user '%1' does not exist").arg(owner), pos);
    // An index in one's own schema needs no privilege; elsewhere CREATE ANY INDEX.
    if (owner != session.context().userName)
        RequireSystemPrivilege(session, {QStringLiteral("CREATE ANY INDEX")}, pos);
    c.expect("ON");
    const int tablePos = c.pos();
    if (c.accept("CLUSTER"))
        return createClusterIndex(session, c, owner, name, unique || bitmap, tablePos);
    const auto [tableSchema, tableName] = c.qualified(903);
    c.expect("(");
    // Plain columns, or expressions and descending columns, which Oracle keeps as hidden
    // SYS_NC columns of the table (a function-based index).
    std::vector<IndexKey> keys;
    do {
        IndexKey key;
        key.pos = c.pos();
        const bool plain = (c.peek().kind == TokenKind::Ident || c.peek().kind == TokenKind::QuotedIdent) &&
                           (c.at(",", 1) || c.at(")", 1) || c.at("ASC", 1) || c.at("DESC", 1));
        if (plain)
            key.column = c.name();
        else
            key.expression = c.rawUntil(
                {QStringLiteral(","), QStringLiteral(")"), QStringLiteral("ASC"), QStringLiteral("DESC")});
        if (key.column.isEmpty() && key.expression.isEmpty())
            c.fail(936, QStringLiteral("missing expression"));
        key.descending = c.accept("DESC");
        if (!key.descending)
            c.accept("ASC");
        keys.push_back(key);
    } while (c.accept(","));
    c.expect(")");
    const bool functionBased = std::any_of(keys.begin(), keys.end(), [](const IndexKey& k) {
        return !k.column.isEmpty() ? k.descending : true;
    });
    if (functionBased && unique)
        throw Unimplemented(QStringLiteral("unique function-based or descending index"), keys.front().pos);
    QStringList columns;
    for (const IndexKey& k : keys)
        columns << k.column;
    bool reverse = false;
    bool invisible = false;
    bool local = false;
    std::vector<LocalPartitionDef> localList;
    IndexPhysical indexPhysical;
    const TablePhysical& physical = indexPhysical.physical;
    while (!c.atEnd()) {
        if (c.accept("REVERSE")) {
            reverse = true;
        } else if (c.at("INVISIBLE") || c.at("VISIBLE")) {
            if (!ServerAtLeast(session, "11.1"))
                c.fail(922, QStringLiteral("missing or invalid option"));
            invisible = c.take().is("INVISIBLE");
        } else if (c.accept("LOCAL")) {
            local = true;
            if (c.at("("))
                localList = ParseLocalPartitionList(session, c);
        } else if (c.accept("GLOBAL")) {
            if (c.at("PARTITION"))
                throw Unimplemented(QStringLiteral("global partitioned index"), c.pos());
        } else if (!ParseIndexPhysicalClause(session, c, indexPhysical)) {
            throw Unimplemented(QStringLiteral("CREATE INDEX clause ") + c.peek().raw(), c.pos());
        }
    }

    InDdl(session, [&](sqlite3* db) {
        const QString tableOwner = tableSchema.isEmpty() ? session.context().schema : tableSchema;
        const auto table = FindObject(db, tableOwner, tableName, {QStringLiteral("TABLE")});
        if (!table)
            throw OraError(942, QStringLiteral("table or view does not exist"), tablePos);
        if (tableName.startsWith(QLatin1String("BIN$")))
            throw OraError(38301, QStringLiteral("can not perform DDL/DML over objects in Recycle Bin"),
                           tablePos);
        if (tableOwner != session.context().userName)
            RequireSystemPrivilege(session, {QStringLiteral("CREATE ANY INDEX")}, tablePos);
        for (const QString& col : columns) {
            if (col.isEmpty())
                continue;
            Sql has(db, QStringLiteral("SELECT 1 FROM \"SYS$COL\" WHERE OBJ_ID = ? AND NAME = ?"));
            has.bind(1, table->id).bind(2, col);
            if (!has.step())
                throw OraError(904, QStringLiteral("\"%1\": invalid identifier").arg(col), pos);
        }
        QStringList descending;
        if (functionBased) {
            for (size_t i = 0; i < keys.size(); ++i) {
                if (keys[i].descending)
                    descending << QString::number(i + 1);
                if (keys[i].column.isEmpty() || keys[i].descending)
                    columns[static_cast<qsizetype>(i)] =
                        AddHiddenIndexColumn(session, db, tableOwner, tableName, table->id, keys[i]);
            }
        }
        {
            Sql same(db, QStringLiteral("SELECT 1 FROM \"SYS$IND\" WHERE TABLE_OBJ_ID = ? AND COLUMNS = ?"));
            same.bind(1, table->id).bind(2, columns.join(QLatin1Char(',')));
            if (same.step())
                throw OraError(1408, QStringLiteral("such column list already indexed"), pos);
        }
        if (local) {
            if (!IsPartitioned(db, table->id))
                throw OraError(
                    14016,
                    QStringLiteral("underlying table of a LOCAL partitioned index must be partitioned"), pos);
            // A unique local index holds each key in one partition only if the key decides it.
            Sql keys(db, QStringLiteral("SELECT COLUMN_NAME FROM \"SYS$PARTKEY\" WHERE OBJ_ID = ?"));
            keys.bind(1, table->id);
            while (unique && keys.step())
                if (!columns.contains(keys.text(0)))
                    throw OraError(
                        14039,
                        QStringLiteral(
                            "partitioning columns must form a subset of key columns of a UNIQUE index"),
                        pos);
        }
        const QString tablespace =
            physical.tablespace.isEmpty() ? defaultTablespace(db, owner) : physical.tablespace;
        CheckTablespace(db, tablespace);
        const qint64 id = AddObject(session, owner, name, QStringLiteral("INDEX"), 4);
        WriteIndexPhysical(db, id, indexPhysical, true);
        if (local)
            CreateLocalIndexPartitions(session, owner, name, id, table->id, physical.tablespace);
        if (!localList.empty())
            ApplyLocalPartitionList(db, id, localList, pos);
        const QString sqliteName = QStringLiteral("I%1").arg(id);
        Sql ind(db, QStringLiteral("INSERT INTO \"SYS$IND\"(OBJ_ID, TABLE_OBJ_ID, INDEX_TYPE, UNIQUENESS, "
                                   "COLUMNS, TABLESPACE_NAME, "
                                   "VISIBILITY, SQLITE_NAME, DESCEND) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        ind.bind(1, id).bind(2, table->id);
        QString type = bitmap ? QStringLiteral("BITMAP") : QStringLiteral("NORMAL");
        if (functionBased)
            type.prepend(QStringLiteral("FUNCTION-BASED "));
        if (reverse)
            type += QStringLiteral("/REV");
        ind.bind(3, type);
        ind.bind(9, descending.isEmpty() ? QString() : descending.join(QLatin1Char(',')));
        ind.bind(4, unique ? QStringLiteral("UNIQUE") : QStringLiteral("NONUNIQUE"))
            .bind(5, columns.join(QLatin1Char(',')));
        ind.bind(6, tablespace)
            .bind(7, invisible ? QStringLiteral("INVISIBLE") : QStringLiteral("VISIBLE"))
            .bind(8, sqliteName);
        ind.run();
        // The expressions of a function-based index have no SQLite index here: nothing relies
        // on one (it is not unique), and the catalog is what the dictionary shows.
        if (!functionBased && !CreateSqliteIndex(db, sqliteName, table->id, columns, unique))
            throw OraError(1452, QStringLiteral("cannot CREATE UNIQUE INDEX; duplicate keys found"));
    });
}

namespace {

// The view's columns as Oracle derives them from its query, or an error of the query.
std::vector<qzdb::ColumnInfo> viewColumns(SampleSession& session, const QString& owner, const QString& query)
{
    SessionContext context = session.context();
    context.schema = owner;
    const auto translation = Translate(query, session.database(), context);
    if (translation->type != StatementType::Select)
        throw OraError(928, QStringLiteral("missing SELECT keyword"));
    // A view's query takes no sequence value, not even in its select list.
    RunWithNestingRoom([&] { CheckNoSequenceValue(*ParseStatement(query)->select); });
    return translation->columns;
}

} // namespace

void CreateView(SampleSession& session, Cursor& c, bool orReplace, bool force)
{
    const int pos = c.pos();
    const auto [schema, name] = c.qualified(903);
    CheckNameLength(session, name, pos);
    const QString owner = CreationSchema(session, schema, QStringLiteral("VIEW"), pos);
    QStringList aliases;
    if (c.at("("))
        aliases = c.nameList();
    c.expect("AS");
    const int queryPos = c.pos();
    const QString query = c.rawUntil({QStringLiteral("WITH")});
    if (query.isEmpty())
        c.fail(928, QStringLiteral("missing SELECT keyword"));
    QString option;
    if (c.accept("WITH")) {
        if (c.at("READ") && c.at("ONLY", 1)) {
            c.take();
            c.take();
            option = QStringLiteral("O");
        } else {
            c.expect("CHECK");
            c.expect("OPTION");
            option = QStringLiteral("V");
        }
    }
    c.expectEnd();

    std::vector<qzdb::ColumnInfo> columns;
    QString status = QStringLiteral("VALID");
    try {
        columns = viewColumns(session, owner, query);
    } catch (const EDatabaseError& e) {
        if (!force) {
            EDatabaseError moved = e;
            moved.setErrorOffset(e.errorOffset() > 0 ? e.errorOffset() + queryPos - 1 : 0);
            throw moved;
        }
        // FORCE: the view is made invalid, and the statement succeeds with Oracle's warning.
        status = QStringLiteral("INVALID");
        session.noteCompilationErrors();
    }
    if (!columns.empty() && !aliases.isEmpty() && static_cast<int>(columns.size()) != aliases.size())
        throw OraError(1730, QStringLiteral("invalid number of column names specified"));
    QSet<QString> seen;
    for (size_t i = 0; i < columns.size(); ++i) {
        if (!aliases.isEmpty())
            columns[i].name = aliases[static_cast<int>(i)];
        if (seen.contains(columns[i].name))
            throw OraError(957, QStringLiteral("duplicate column name"));
        seen.insert(columns[i].name);
    }

    InDdl(session, [&](sqlite3* db) {
        qint64 id = 0;
        if (const auto existing = FindInNamespace(db, owner, name, 1)) {
            if (existing->type != QLatin1String("VIEW") || !orReplace)
                throw OraError(955, QStringLiteral("name is already used by an existing object"), pos);
            id = existing->id;
            InvalidateDependentViews(session, db, owner, name);
            for (const char* sql :
                 {"DELETE FROM \"SYS$COL\" WHERE OBJ_ID = ?", "DELETE FROM \"SYS$VIEW\" WHERE OBJ_ID = ?",
                  "DELETE FROM \"SYS$CON\" WHERE OBJ_ID = ?"}) {
                Sql del(db, QString::fromLatin1(sql));
                del.bind(1, id).run();
            }
            Sql touch(
                db, QStringLiteral("UPDATE \"SYS$OBJ\" SET LAST_DDL_TIME = ?, STATUS = ? WHERE OBJ_ID = ?"));
            touch.bind(1, Now(session)).bind(2, status).bind(3, id).run();
        } else {
            id = AddObject(session, owner, name, QStringLiteral("VIEW"), 1, status);
        }
        Sql text(db, QStringLiteral("INSERT INTO \"SYS$VIEW\"(OBJ_ID, TEXT, READ_ONLY) VALUES(?, ?, ?)"));
        text.bind(1, id)
            .bind(2, query)
            .bind(3, option == QLatin1String("O") ? QStringLiteral("Y") : QStringLiteral("N"))
            .run();
        for (size_t i = 0; i < columns.size(); ++i) {
            insertResultColumn(db, id, static_cast<int>(i) + 1, columns[i], !columns[i].nullable);
        }
        if (!option.isEmpty()) {
            Sql con(db,
                    QStringLiteral("INSERT INTO \"SYS$CON\"(OWNER, NAME, TYPE, OBJ_ID) VALUES(?, ?, ?, ?)"));
            con.bind(1, owner)
                .bind(2, session.database().nextConstraintName(db))
                .bind(3, option)
                .bind(4, id)
                .run();
        }
    });
}

void CreateSequence(SampleSession& session, Cursor& c)
{
    const int pos = c.pos();
    const auto [schema, name] = c.qualified(903);
    CheckNameLength(session, name, pos);
    const QString owner = CreationSchema(session, schema, QStringLiteral("SEQUENCE"), pos);
    const SequenceOptions options = parseSequenceOptions(c);
    InDdl(session, [&](sqlite3* db) { writeSequence(session, db, owner, name, options); });
}

namespace {

QString linkName(Cursor& c)
{
    QString name = c.name();
    while (c.accept("."))
        name += QLatin1Char('.') + c.name();
    return name;
}

} // namespace

void CreateSynonym(SampleSession& session, Cursor& c, bool orReplace, bool isPublic)
{
    const int pos = c.pos();
    const auto [schema, name] = c.qualified(903);
    CheckNameLength(session, name, pos);
    QString owner;
    if (isPublic) {
        if (!schema.isEmpty())
            c.fail(933, QStringLiteral("SQL command not properly ended"));
        RequireSystemPrivilege(session, {QStringLiteral("CREATE PUBLIC SYNONYM")}, pos);
        owner = QStringLiteral("PUBLIC");
    } else {
        owner = CreationSchema(session, schema, QStringLiteral("SYNONYM"), pos);
    }
    c.expect("FOR");
    auto [targetSchema, targetName] = c.qualified(903);
    QString link;
    if (c.accept("@"))
        link = linkName(c);
    c.expectEnd();
    if (targetSchema.isEmpty() && link.isEmpty())
        targetSchema = session.context().schema;
    InDdl(session, [&](sqlite3* db) {
        qint64 id = 0;
        if (const auto existing = FindInNamespace(db, owner, name, 1)) {
            if (existing->type != QLatin1String("SYNONYM") || !orReplace)
                throw OraError(955, QStringLiteral("name is already used by an existing object"), pos);
            id = existing->id;
            Sql del(db, QStringLiteral("DELETE FROM \"SYS$SYN\" WHERE OBJ_ID = ?"));
            del.bind(1, id).run();
            Sql touch(db, QStringLiteral("UPDATE \"SYS$OBJ\" SET LAST_DDL_TIME = ? WHERE OBJ_ID = ?"));
            touch.bind(1, Now(session)).bind(2, id).run();
        } else {
            id = AddObject(session, owner, name, QStringLiteral("SYNONYM"), 1);
        }
        Sql syn(db,
                QStringLiteral(
                    "INSERT INTO \"SYS$SYN\"(OBJ_ID, TABLE_OWNER, TABLE_NAME, DB_LINK) VALUES(?, ?, ?, ?)"));
        syn.bind(1, id).bind(2, targetSchema).bind(3, targetName).bind(4, link).run();
    });
}

void CreateDatabaseLink(SampleSession& session, Cursor& c, bool isPublic)
{
    const int pos = c.pos();
    const QString name = linkName(c);
    QString user;
    QString host;
    QString passwordValues; // the password as the catalog keeps it, never in clear
    if (c.accept("CONNECT")) {
        c.expect("TO");
        if (c.accept("CURRENT_USER")) {
            // The dictionary names a current-user link's user so.
            user = QStringLiteral("CURRENT_USER");
        } else {
            user = c.name();
            c.expect("IDENTIFIED");
            c.expect("BY");
            if (c.at("VALUES") && c.peek(1).kind == TokenKind::String) {
                c.take();
                passwordValues = c.take().text;
                if (!IsLinkPasswordValues(passwordValues))
                    c.fail(2153, QStringLiteral("invalid VALUES password string"));
            } else {
                const Token password = c.take();
                if (password.kind != TokenKind::Ident && password.kind != TokenKind::QuotedIdent)
                    c.fail(988, QStringLiteral("missing or invalid password(s)"));
                passwordValues = LinkPasswordValues(session.database(),
                                                    password.kind == TokenKind::QuotedIdent ? password.text
                                                                                            : password.raw());
            }
        }
    }
    if (c.accept("USING")) {
        if (c.peek().kind != TokenKind::String)
            c.fail(933, QStringLiteral("SQL command not properly ended"));
        host = c.take().text;
    }
    c.expectEnd();
    RequireSystemPrivilege(
        session,
        {isPublic ? QStringLiteral("CREATE PUBLIC DATABASE LINK") : QStringLiteral("CREATE DATABASE LINK")},
        pos);
    const QString owner = isPublic ? QStringLiteral("PUBLIC") : session.context().userName;
    InDdl(session, [&](sqlite3* db) {
        if (FindInNamespace(db, owner, name, 10))
            throw OraError(2011, QStringLiteral("duplicate database link name"), pos);
        const qint64 id = AddObject(session, owner, name, QStringLiteral("DATABASE LINK"), 10);
        Sql link(db, QStringLiteral("INSERT INTO \"SYS$LINK\"(OBJ_ID, USERNAME, HOST) VALUES(?, ?, ?)"));
        link.bind(1, id).bind(2, user).bind(3, host).run();
        if (!passwordValues.isEmpty()) {
            Sql password(db, QStringLiteral("INSERT INTO \"SYS$LINKPWD\"(OBJ_ID, PASSWORDX) VALUES(?, ?)"));
            password.bind(1, id).bind(2, passwordValues).run();
        }
    });
}

namespace {

// A directory object owned by SYS: its path recorded (nothing on the file system is touched)
// and, for a creator other than SYS, READ and WRITE with the grant option, as on Oracle.
void storeDirectory(SampleSession& session, const QString& name, const QString& path, bool orReplace, int pos)
{
    InDdl(session, [&](sqlite3* db) {
        if (const auto existing =
                FindObject(db, QStringLiteral("SYS"), name, {QStringLiteral("DIRECTORY")})) {
            if (!orReplace)
                throw OraError(955, QStringLiteral("name is already used by an existing object"), pos);
            Sql update(db, QStringLiteral("UPDATE \"SYS$DIR\" SET PATH = ? WHERE OBJ_ID = ?"));
            update.bind(1, path).bind(2, existing->id).run();
            Sql touch(db, QStringLiteral("UPDATE \"SYS$OBJ\" SET LAST_DDL_TIME = ? WHERE OBJ_ID = ?"));
            touch.bind(1, Now(session)).bind(2, existing->id).run();
            return;
        }
        const qint64 id = AddObject(session, QStringLiteral("SYS"), name, QStringLiteral("DIRECTORY"), 9);
        Sql dir(db, QStringLiteral("INSERT INTO \"SYS$DIR\"(OBJ_ID, PATH) VALUES(?, ?)"));
        dir.bind(1, id).bind(2, path).run();
        const QString creator = session.context().userName;
        if (creator != QLatin1String("SYS")) {
            for (const char* privilege : {"READ", "WRITE"}) {
                Sql grant(db,
                          QStringLiteral(
                              "INSERT INTO \"SYS$TABPRIV\"(OBJ_ID, GRANTEE, PRIVILEGE, GRANTOR, GRANTABLE) "
                              "VALUES(?, ?, ?, 'SYS', 'YES')"));
                grant.bind(1, id).bind(2, creator).bind(3, QString::fromLatin1(privilege)).run();
            }
        }
    });
}

} // namespace

void CreateDirectory(SampleSession& session, Cursor& c, bool orReplace)
{
    const int pos = c.pos();
    const QString name = c.name();
    CheckNameLength(session, name, pos);
    c.expect("AS");
    if (c.peek().kind != TokenKind::String)
        c.fail(1780, QStringLiteral("string literal required"));
    const QString path = c.take().text;
    c.expectEnd();
    // CREATE ANY DIRECTORY comes with the DBA role.
    if (!session.context().isDba)
        throw OraError(1031, QStringLiteral("insufficient privileges"), pos);
    storeDirectory(session, name, path, orReplace, pos);
}

void CreateRdsDirectory(SampleSession& session, const QString& name)
{
    CheckNameLength(session, name, 1);
    // A new folder under RDS's user directories; an existing directory keeps its own.
    QString path;
    {
        sqlite3* db = session.connection();
        if (const auto existing =
                FindObject(db, QStringLiteral("SYS"), name, {QStringLiteral("DIRECTORY")})) {
            Sql find(db, QStringLiteral("SELECT PATH FROM \"SYS$DIR\" WHERE OBJ_ID = ?"));
            find.bind(1, existing->id);
            path = find.step() ? find.text(0) : QString();
        } else {
            Sql count(db, QStringLiteral(
                              "SELECT COUNT(*) FROM \"SYS$DIR\" WHERE PATH LIKE '/rdsdbdata/userdirs/%'"));
            count.step();
            path =
                QStringLiteral("/rdsdbdata/userdirs/%1").arg(count.integer(0) + 1, 2, 10, QLatin1Char('0'));
        }
    }
    storeDirectory(session, name, path, true, 1);
}

void CreateLibrary(SampleSession& session, Cursor& c, bool orReplace)
{
    const int pos = c.pos();
    const auto [schema, name] = c.qualified(904);
    CheckNameLength(session, name, pos);
    if (!c.accept("IS"))
        c.expect("AS");
    if (c.peek().kind != TokenKind::String)
        c.fail(1780, QStringLiteral("string literal required"));
    const QString file = c.take().text;
    QString agent;
    if (c.accept("AGENT")) {
        if (c.peek().kind != TokenKind::String)
            c.fail(1780, QStringLiteral("string literal required"));
        agent = c.take().text;
    }
    c.expectEnd();
    const QString owner = CreationSchema(session, schema, QStringLiteral("LIBRARY"), pos);
    // Only the file's name is kept: nothing is loaded or looked for.
    InDdl(session, [&](sqlite3* db) {
        qint64 id = 0;
        if (const auto existing = FindInNamespace(db, owner, name, 1)) {
            if (!orReplace || existing->type != QLatin1String("LIBRARY"))
                throw OraError(955, QStringLiteral("name is already used by an existing object"), pos);
            id = existing->id;
            Sql touch(db, QStringLiteral("UPDATE \"SYS$OBJ\" SET LAST_DDL_TIME = ? WHERE OBJ_ID = ?"));
            touch.bind(1, Now(session)).bind(2, id).run();
        } else {
            id = AddObject(session, owner, name, QStringLiteral("LIBRARY"), 1);
        }
        Sql library(
            db, QStringLiteral("INSERT OR REPLACE INTO \"SYS$LIBRARY\"(OBJ_ID, FILE_SPEC, DYNAMIC, AGENT) "
                               "VALUES(?, ?, 'Y', ?)"));
        library.bind(1, id).bind(2, file).bind(3, agent.isEmpty() ? QString() : agent).run();
    });
}

} // namespace sample::ddl
