// Column clauses of CREATE and ALTER TABLE: types, LOB storage, virtual and identity
// columns, inline and out-of-line constraints.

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

using qzdb::OraType;

namespace {

// ORA-22853: a LOB storage clause that cannot stand (a segment name for several columns, a
// clause that is not allowed, a column that is no LOB).
const QString kBadLobStorage = QStringLiteral("invalid LOB storage option");

} // namespace

// An index expression as Oracle normalises it: column names quoted, words upper-cased, blanks
// only between words ("UPPER("NAME")", ""A"+"B"").
QString NormalisedExpression(const QString& expression, const QStringList& tableColumns)
{
    // The text is rebuilt from its tokens, so the blanks of the original are lost and put back
    // only where two words would run together.
    QString out;
    bool lastWord = false;
    for (const Token& t : Tokenize(expression)) {
        QString text;
        bool word = true;
        switch (t.kind) {
        case TokenKind::Ident:
            // An unquoted name is quoted only if it is a column of the table, which leaves
            // function names and keywords bare.
            text = tableColumns.contains(t.text) ? QLatin1Char('"') + t.text + QLatin1Char('"') : t.text;
            break;
        case TokenKind::QuotedIdent:
            text = QLatin1Char('"') + t.text + QLatin1Char('"');
            break;
        case TokenKind::String:
            // The token holds the bare value, so its quotes have to be doubled again: it's is
            // written as 'it''s'.
            text = QLatin1Char('\'') + QString(t.text).replace(QLatin1Char('\''), QLatin1String("''")) +
                   QLatin1Char('\'');
            break;
        case TokenKind::End:
            continue;
        default:
            text = t.raw();
            // Numbers count as words and operators do not. The input A + 1 becomes "A"+1, while A
            // IS NULL keeps both of its blanks.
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

// Picks the SQLite column type for an Oracle type. RTRIM makes comparisons ignore trailing blanks,
// so a CHAR value 'AB' equals 'AB  '. The floating types are tested before the general numeric
// test, so that they get REAL, and whatever matches none of the tests is kept as TEXT.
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

// Records the type as it is spelled, without checking that such a type exists. The caller passes
// the declaration on to ResolveColumnType for that, as CreateCluster does.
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
        // The leading precision goes into length and the fraction into scale, with 2 and 6 as
        // defaults. INTERVAL DAY(3) TO SECOND gives length 3 and scale 6.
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
        // An interval has read its own parentheses, so the general length clause below must not
        // look for another pair.
        return;
    }
    if (c.accept("(")) {
        // The star stands for the full precision of 38, as in NUMBER(*,2). Any other first number
        // goes into length, even for a NUMBER: NUMBER(10,2) leaves here with length 10 and scale
        // 2.
        if (c.accept("*")) {
            col.precision = 38;
        } else {
            if (c.peek().kind != TokenKind::Number)
                c.fail(910, QStringLiteral("specified length too long for its datatype"));
            col.length = c.take().text.toInt();
        }
        if (c.accept(","))
            col.scale = c.integer().toInt();
        // BYTE is read but not recorded; charUnits being unset carries that meaning.
        if (c.accept("CHAR"))
            col.charUnits = true;
        else
            c.accept("BYTE");
        c.expect(")");
    }
    if (c.at("WITH") || c.at("INVISIBLE") || c.at("VISIBLE"))
        throw Unimplemented(QStringLiteral("column clause ") + c.peek().text, c.pos());
}

// Reads LOB (columns) STORE AS from the column list on. Attributes that are not mentioned stay
// unset, and WriteLobStorage stores those as not given. The columns are not checked here, because
// this method has no access to the catalog.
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
    // The segment name is optional: a name ahead of the parenthesis is taken as one. With LOB (A,
    // B) it is refused, since one segment cannot serve two columns.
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
            // The keyword itself gives the value: ENABLE STORAGE IN ROW sets true and DISABLE sets
            // false.
            lob.inRow = c.take().is("ENABLE");
            c.expect("STORAGE");
            c.expect("IN");
            c.expect("ROW");
        } else if (c.accept("CHUNK")) {
            lob.chunk = ParseSize(c);
        } else if (c.accept("PCTVERSION")) {
            lob.pctVersion = c.integer().toLongLong();
        } else if (c.accept("CACHE")) {
            // CACHE and NOCACHE share one field with three values: YES, CACHEREADS and NO. If
            // several are given, the last one stands.
            lob.cache = c.accept("READS") ? QStringLiteral("CACHEREADS") : QStringLiteral("YES");
        } else if (c.accept("NOCACHE")) {
            lob.cache = QStringLiteral("NO");
        } else if (c.accept("LOGGING")) {
            lob.logging = true;
        } else if (c.accept("NOLOGGING")) {
            lob.logging = false;
        } else if (c.accept("RETENTION") || c.accept("FREEPOOLS")) {
            // Read and dropped; the number after either word may be left out.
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
            // The chain stops at the first match, so at most one level word is taken. Neither it
            // nor the compression option is stored.
            c.accept("HIGH") || c.accept("MEDIUM") || c.accept("LOW");
        } else {
            // A list without its closing parenthesis ends here too, because at the end of the text
            // none of the clauses match.
            c.fail(22853, kBadLobStorage);
        }
    }
    return lob;
}

// Needs the table's SYS$COL rows, from which it learns each column's type. The version and
// tablespace checks apply to the clause as a whole and come before the first row is written.
void WriteLobStorage(SampleSession& session, sqlite3* db, qint64 tableId, const LobStorage& lob)
{
    // SecureFiles came with 11.1.
    if (lob.securefile && !ServerAtLeast(session, "11.1"))
        throw OraError(922, QStringLiteral("missing or invalid option"), lob.pos);
    if (!lob.tablespace.isEmpty())
        CheckTablespace(db, lob.tablespace);
    // Columns are checked and written one by one. If the second is bad, the first already has its
    // row, so undoing that is left to the caller.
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
        // A replaced row keeps nothing of its old settings: an attribute left out of this clause
        // goes back to not given.
        Sql row(db, QStringLiteral("INSERT OR REPLACE INTO \"SYS$LOB\"(OBJ_ID, COLUMN_NAME, SEGMENT_NAME, "
                                   "TABLESPACE_NAME, IN_ROW, CHUNK, PCTVERSION, CACHE, LOGGING, SECUREFILE) "
                                   "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        row.bind(1, tableId).bind(2, column).bind(3, lob.segment.isEmpty() ? QString() : lob.segment);
        row.bind(4, lob.tablespace.isEmpty() ? QString() : lob.tablespace);
        // An unset attribute is stored as NULL, which keeps it apart from an explicit NO.
        lob.inRow ? row.bind(5, *lob.inRow ? QStringLiteral("YES") : QStringLiteral("NO")) : row.bindNull(5);
        lob.chunk ? row.bind(6, *lob.chunk) : row.bindNull(6);
        lob.pctVersion ? row.bind(7, *lob.pctVersion) : row.bindNull(7);
        row.bind(8, lob.cache.isEmpty() ? QString() : lob.cache);
        lob.logging ? row.bind(9, *lob.logging ? QStringLiteral("YES") : QStringLiteral("NO"))
                    : row.bindNull(9);
        row.bind(10, lob.securefile ? QStringLiteral("YES") : QStringLiteral("NO")).run();
    }
}

// Looks ahead without taking anything. GENERATED alone is enough for a yes, and an identity column
// begins with the same word, so a caller that supports both has to ask AtIdentityClause first.
bool AtVirtualColumnClause(const Cursor& c)
{
    return c.at("GENERATED") || (c.at("AS") && c.at("(", 1));
}

// Leaves the expression in col as text and checks that it is pure. References to other virtual
// columns are the business of CheckVirtualReferences, which needs the names of those columns.
void ParseVirtualColumnClause(SampleSession& session, Cursor& c, ColumnDeclaration& col)
{
    // Virtual columns came with 11.1: an older server reads no type or a type it cannot end.
    if (!ServerAtLeast(session, "11.1")) {
        // On such a server C AS (A+1) gives 902, because AS stands where a type should be. C
        // NUMBER AS (A+1) gives 907, because the column definition should have ended after the
        // type.
        if (col.typeName.isEmpty())
            c.fail(902, QStringLiteral("invalid datatype"));
        c.fail(907, QStringLiteral("missing right parenthesis"));
    }
    if (c.accept("GENERATED")) {
        // ALWAYS may be left out. BY can only begin an identity clause, which this method does not
        // read.
        if (!c.accept("ALWAYS") && c.at("BY"))
            throw Unimplemented(QStringLiteral("identity column"), c.pos());
    }
    c.expect("AS");
    if (c.at("IDENTITY"))
        throw Unimplemented(QStringLiteral("identity column"), c.pos());
    // Kept before the expression is read, so that both errors below point at its opening
    // parenthesis and not behind it.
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
        // Only unquoted names are tested: a column written as "USER" and the string 'SYSDATE' both
        // pass.
        if (t.kind == TokenKind::Ident && impure.contains(t.text))
            throw OraError(
                54002, QStringLiteral("only pure functions can be specified in a virtual column expression"),
                at);
    }
}

// Tells an identity clause from a virtual column by looking past the optional words, without
// taking any token.
bool AtIdentityClause(const Cursor& c)
{
    if (!c.at("GENERATED"))
        return false;
    // k is the offset of the next token to look at. For GENERATED BY DEFAULT ON NULL AS IDENTITY
    // it goes from 1 to 3 to 5, where AS is found, with IDENTITY at 6. For GENERATED AS IDENTITY
    // it stays at 1.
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

// Expects the cursor to stand at a clause that AtIdentityClause has accepted.
void ParseIdentityClause(SampleSession& session, Cursor& c, ColumnDeclaration& col)
{
    // Identity columns came with 12.1: an older server takes GENERATED for a virtual column.
    if (!ServerAtLeast(session, "12.1"))
        ParseVirtualColumnClause(session, c, col);
    // An identity clause gets this far from 12.1 on. On an older server the call above ends in an
    // error, at the latest at BY or IDENTITY, and does not return.
    c.expect("GENERATED");
    // ALWAYS is also the meaning when neither form is spelled out.
    col.identity = QStringLiteral("ALWAYS");
    if (c.accept("BY")) {
        c.expect("DEFAULT");
        col.identity = QStringLiteral("BY DEFAULT");
        if (c.accept("ON")) {
            c.expect("NULL");
            // The same flag that DEFAULT ON NULL sets, so RecordDefaultOnNull treats both alike.
            col.defaultOnNull = true;
        }
    } else {
        c.accept("ALWAYS");
    }
    c.expect("AS");
    c.expect("IDENTITY");
    // The options are kept as unparsed text, which stays empty when there are none.
    if (c.at("("))
        col.identityOptions = c.parenthesized();
}

// Writes one SYS$COL row, for tables and clusters alike. hasPrecision and hasScale say whether the
// declaration named these values, which the type alone cannot tell.
void InsertColumn(sqlite3* db, qint64 objectId, int position, const QString& name, const SqlType& t,
                  bool hasPrecision, bool hasScale, bool notNull, const QString& defaultText)
{
    // Large objects, LONG and ROWID have no declared length in characters, so they get CHAR_LENGTH
    // 0 and no CHAR_USED.
    const bool character = t.isCharacter() && t.type != OraType::Clob && t.type != OraType::NClob &&
                           t.type != OraType::Long && t.type != OraType::RowId;
    Sql col(db, QStringLiteral("INSERT INTO \"SYS$COL\"(OBJ_ID, COL_ID, NAME, DATA_TYPE, TYPE_CODE, "
                               "DATA_LENGTH, DATA_PRECISION, "
                               "DATA_SCALE, CHAR_LENGTH, CHAR_USED, NULLABLE, DATA_DEFAULT) VALUES(?, ?, ?, "
                               "?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    col.bind(1, objectId).bind(2, static_cast<qint64>(position)).bind(3, name).bind(4, t.name());
    col.bind(5, static_cast<qint64>(t.type)).bind(6, static_cast<qint64>(t.byteSize));
    // A plain NUMBER stores NULL here, whereas a FLOAT shows its precision even if none was
    // written.
    if (hasPrecision || t.type == OraType::Float)
        col.bind(7, static_cast<qint64>(t.precision));
    else
        col.bindNull(7);
    // A NUMBER whose scale is -127 stores NULL unless a scale was declared, while NUMBER(10) with
    // scale 0 stores 0. For a TIMESTAMP this field holds the digits of the fraction.
    if (hasScale || (t.type == OraType::Number && t.scale != -127) || t.type == OraType::Timestamp)
        col.bind(8, static_cast<qint64>(t.scale));
    else
        col.bindNull(8);
    col.bind(9, static_cast<qint64>(character ? t.charLength : 0));
    col.bind(10, character ? (t.charSemantics ? QStringLiteral("C") : QStringLiteral("B")) : QString());
    col.bind(11, notNull ? QStringLiteral("N") : QStringLiteral("Y"));
    col.bind(12, defaultText.isEmpty() ? QString() : defaultText);
    col.run();
}

// The catalog row of a column whose type a query's result gave.
SqlType InsertResultColumn(sqlite3* db, qint64 objectId, int position, const qzdb::ColumnInfo& info,
                           bool notNull)
{
    SqlType t;
    t.type = info.type;
    t.byteSize = info.byteSize;
    t.charLength = info.charLength;
    t.charSemantics = info.charSemantics;
    t.precision = info.precision;
    t.scale = info.scale;
    // A query result has no declaration, so the two flags are derived from the values. A NUMBER
    // with precision 10 and scale 2 stores both; one with precision 0 and scale -127 stores NULL
    // for both.
    InsertColumn(db, objectId, position, info.name, t, info.type == OraType::Number && info.precision > 0,
                 info.type == OraType::Number && info.scale != -127, notNull, QString());
    return t;
}

namespace {

// The marks at which the text of a DEFAULT ends. A new inline clause that can follow a default has
// to be added here as well as in ParseColumnClauses, or the default would read on across it.
const QStringList columnStops = {
    QStringLiteral("NOT"),     QStringLiteral("NULL"),   QStringLiteral("CONSTRAINT"),
    QStringLiteral("PRIMARY"), QStringLiteral("UNIQUE"), QStringLiteral("REFERENCES"),
    QStringLiteral("CHECK"),   QStringLiteral("ENABLE"), QStringLiteral("DISABLE"),
    QStringLiteral(","),       QStringLiteral(")")};

// Serves both the inline and the FOREIGN KEY form. Without a column list refColumns stays empty,
// and without ON DELETE the delete rule keeps its initial value. CASCADE and SET NULL are the two
// rules accepted.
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

// Reads the state words in any order, each acting on what the earlier ones left. Order therefore
// matters: ENABLE NOVALIDATE ends as enabled and not validated, while NOVALIDATE ENABLE ends as
// validated, because ENABLE sets both flags.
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
            // Both words were looked at before either is taken. In UNIQUE NOT NULL the NOT must
            // stay for ParseColumnClauses, which reads it as the next constraint.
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
            // Ends at the first word that is no index attribute and returns to the outer loop, so
            // ENABLE or another state word may still follow the index clause.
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
                    // The word STORAGE has been taken already, so the cursor stands at the opening
                    // parenthesis.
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
            // An unknown word is not an error at this point; it is left for the caller, for which
            // it may begin the next clause.
            return;
        }
    }
}

} // namespace

// Starts a declaration with its name and position. pos is the bare token position, which is why
// the errors that use it add 1.
ColumnDeclaration ParseColumnName(SampleSession& session, Cursor& c)
{
    ColumnDeclaration col;
    col.pos = c.peek().pos;
    col.name = c.name();
    CheckNameLength(session, col.name, col.pos + 1);
    return col;
}

// The first word decides, so a caller reading a table's definition list has to ask this before it
// tries to read a column name.
bool AtTableConstraint(const Cursor& c)
{
    return c.at("CONSTRAINT") || c.at("PRIMARY") || c.at("UNIQUE") || c.at("FOREIGN") || c.at("CHECK");
}

// Reads one out-of-line constraint. The type letters are those of Oracle's catalog: P primary key,
// U unique, R foreign key, C check. The name stays empty if CONSTRAINT was not written.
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
        // Reached, for example, when CONSTRAINT and a name are followed by none of the four kinds.
        c.fail(902, QStringLiteral("invalid datatype"));
    }
    parseState(c, k);
    return k;
}

// Reads the inline clauses of one column in any order until a word that is none of them, which is
// left for the caller. Constraints are appended to the list, so one list can gather those of
// several columns, while col receives the default and the NOT NULL flag.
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
            // Both forms of the default are kept: the text as written, which InsertColumn can
            // store as DATA_DEFAULT, and the parsed expression.
            col.defaultText = c.rawUntil(columnStops);
            col.defaultValue = ParseExpression(col.defaultText);
            continue;
        }
        if (c.accept("CONSTRAINT")) {
            // The name belongs to the constraint that follows, so it is carried into the next
            // round and cleared once that constraint is stored.
            pendingName = c.name();
            continue;
        }
        k.name = pendingName;
        if (c.at("NOT") && c.at("NULL", 1)) {
            c.take();
            c.take();
            k.type = QStringLiteral("C");
            // NOT NULL is kept as a check constraint whose condition has this fixed wording; the
            // test after parseState recognises it by its ending.
            k.condition = QStringLiteral("\"%1\" IS NOT NULL").arg(col.name);
            col.notNull = true;
        } else if (c.accept("NULL")) {
            // An explicit NULL states the default and makes no constraint.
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
        // This has to wait for parseState, which reads the DISABLE. With NOT NULL DISABLE the
        // constraint is still recorded, but the column accepts NULL.
        if (k.condition.endsWith(QLatin1String("IS NOT NULL")) && !k.enabled)
            col.notNull = false;
        constraints.push_back(k);
        pendingName.clear();
    }
    // DEFAULT ON NULL and an identity make the column NOT NULL, with a constraint of its own.
    if ((col.defaultOnNull || !col.identity.isEmpty()) && !col.notNull) {
        // Skipped if NOT NULL was written out and is in force, so that the column does not get the
        // same condition twice. The constraint has no name at this point.
        ConstraintDef k;
        k.pos = col.pos + 1;
        k.type = QStringLiteral("C");
        k.columns = QStringList{col.name};
        k.condition = QStringLiteral("\"%1\" IS NOT NULL").arg(col.name);
        constraints.push_back(k);
        col.notNull = true;
    }
}

// Compares the tokens of the expression with the names handed in, so the caller must have
// collected the virtual columns beforehand. Quoted and unquoted names both count, but a string
// that happens to spell a column's name does not.
void CheckVirtualReferences(const ColumnDeclaration& col, const QStringList& virtualColumns)
{
    for (const Token& t : Tokenize(col.virtualExpression))
        if ((t.kind == TokenKind::Ident || t.kind == TokenKind::QuotedIdent) &&
            virtualColumns.contains(t.text))
            throw OraError(54012, QStringLiteral("virtual column is referenced in a column expression"),
                           col.pos + 1);
}

// A separate step because ParseColumnClauses has no session from which to learn the server's
// version. The flag can come from DEFAULT ON NULL on any server, but from an identity clause only
// where the version allows it.
void CheckDefaultOnNull(SampleSession& session, const ColumnDeclaration& col)
{
    // DEFAULT ON NULL came with 12.1: an older server finds no expression after DEFAULT.
    if (col.defaultOnNull && !ServerAtLeast(session, "12.1"))
        throw OraError(936, QStringLiteral("missing expression"), col.pos + 1);
}

// The SYS$COL row written by InsertColumn has no field for this, so the setting has a table of its
// own in which the presence of a row is the mark. Columns without the setting get no row.
void RecordDefaultOnNull(sqlite3* db, qint64 tableId, const ColumnDeclaration& col)
{
    if (!col.defaultOnNull)
        return;
    Sql row(db, QStringLiteral("INSERT INTO \"SYS$DEFAULTONNULL\"(OBJ_ID, NAME) VALUES(?, ?)"));
    row.bind(1, tableId).bind(2, col.name).run();
}

} // namespace sample::ddl
