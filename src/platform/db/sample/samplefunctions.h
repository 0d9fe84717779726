#pragma once

// The Oracle function library of the sample database (registered on each SQLite connection
// as ora_*) and the value conversions the executor shares with it.

#include "platform/db/qzdbdriver.h"
#include "platform/db/sample/sampletimezone.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <exception>
#include <optional>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_context;

namespace sample {

class SampleDatabase;

// A key check left for the end of the statement (Oracle checks keys once the whole statement
// has run): a query returning a row when the key is violated, the error it raises, and the key
// values bound as ?1, ?2 ... A row whose table's unique keys were not known when it was
// written (Row) is looked up by its rowid then; rows deleted (Deleted) count as deleted keys
// of the table's indexes.
struct KeyCheck
{
    QString query;
    QString error;
    QVariantList values;
    enum class Kind : quint8 { Query, Row, Deleted };
    Kind kind = Kind::Query;
    qint64 tableId = 0;
    qint64 row = 0;         // Row: its rowid; Deleted: how many rows
    bool temporary = false; // Row: of the TEMP schema's copy of the table
};

// What the functions of one session need to know. Owned by the session; the statement
// time is set once per statement so that SYSDATE is one value per statement.
struct SessionContext
{
    QString userName;
    QString schema;
    // The user who logged on, while a definer's-rights unit runs as its owner (userName).
    QString sessionUser;
    qint64 userId = 0;
    int sid = 0;
    int serial = 1;
    bool isDba = false;      // the DBA role: the ANY privileges
    bool dictionary = false; // may read the DBA_ and privileged V$ views
    bool sysdba = false;
    // The roles granted to the user that are enabled (SET ROLE): its default roles, those
    // listed, all but those listed (roles with a password not among them), or none. The roles
    // an enabled role holds are enabled with it; PUBLIC's always are.
    enum class RoleSet { Default, Only, AllExcept, None };
    RoleSet roleSet = RoleSet::Default;
    QStringList roleList;
    QString nlsDateFormat = QStringLiteral("RR-MM-DD");
    QString nlsTimestampFormat = QStringLiteral("RR-MM-DD HH24:MI:SSXFF");
    QString timeZone = QStringLiteral("+00:00"); // the database's knob, taken at logon
    QString nlsLengthSemantics = QStringLiteral("BYTE");
    QDateTime statementTime; // wall time of the database at statement start
    QString dbName = QStringLiteral("QSDEMO");
    QString instanceName = QStringLiteral("qsdemo");
    QString containerName;
    int containerId = 0;
    std::vector<KeyCheck> keyChecks; // of the running statement
    qint64 changedBytes = 0;         // written by row changes not yet counted as redo
    SampleDatabase* database = nullptr;
    QHash<qint64, qint64> currentValues; // CURRVAL by sequence
    qint64 mergeMark = 0;                // the highest rowid of a MERGE target before its INSERT
    // ora_next_rowid's entries for the tables of the connection's file.
    QHash<qint64, qint64*> handedRowids;
    const sqlite3* handedRowidsOf = nullptr;
    std::pair<qint64, qint64*> lastHandedRowid{0, nullptr}; // the entry looked up last
    qint64 recursionRows = 0; // rows the statement's recursive queries made so far
    // Columns of the PL/SQL collection types whose values TABLE() reads in a block's SQL, as
    // CAST(value AS "$PLSQL"."R<n>") names entry n; a shape keeps its name for the session.
    std::vector<std::vector<std::pair<QString, QString>>> plsqlRowShapes;
};

void RegisterFunctions(sqlite3* db, SessionContext* context);
// A function's result as the error of what its call threw: a database error, or the
// statement's fault (StatementFault). Nothing is thrown through SQLite.
void ResultError(sqlite3_context* ctx, const std::exception& e);
// Whether `name` is one of the aggregates RegisterFunctions adds (SQLite's name, any case).
bool IsSampleAggregateName(const QString& name);

// What ora_store is told of a value and its column, packed into one integer for its short form
// ora_store(value, target, column name): a statement run for every row loads one constant, not seven.
struct StoreTarget
{
    int source = 0; // 0 text, 1 number, 2 date, 3 timestamp, 4 raw
    qzdb::OraType type = qzdb::OraType::Varchar2;
    int byteSize = 0;
    int charLength = 0;
    bool charSemantics = false;
    int precision = 0;
    int scale = 0;
    std::optional<qint64> packed() const; // none when a field is out of the packed ranges
    static std::optional<StoreTarget> unpacked(qint64 packed);
};

// The highest rowid ora_next_rowid handed out for a table of the connection's file (rows
// deleted since keep theirs unused), and raising it to a rowid given out otherwise.
qint64 HandedRowid(SessionContext& session, sqlite3* connection, qint64 object);
void NoteHandedRowid(SessionContext& session, sqlite3* connection, qint64 object, qint64 rowid);
// The second argument of ora_next_rowid for a table (its SQLite name quoted): the highest
// rowid among its rows and those deleted from it.
QString HighestRowidSql(qint64 object, const QString& quotedTable);
// The rowid of a row inserted into the table: ora_next_rowid over HighestRowidSql.
QString NextRowidSql(qint64 object, const QString& quotedTable);
// The parameter that takes the place of NextRowidSql in a text whose session gives the rowid.
inline constexpr char kNewRowidParameter[] = ":new_rowid";
// Run before rows of a table are deleted: the highest rowid they may have stays taken (in
// the file, for every process).
QString MarkDeletedRowidsSql(qint64 object, const QString& quotedTable);

// Storage forms: DATE "YYYY-MM-DD HH24:MI:SS", TIMESTAMP with ".ffffff".
QString CanonicalDate(const QDateTime& value);
QString CanonicalTimestamp(const QDateTime& value);
QDateTime FromCanonical(const QString& text); // invalid when not canonical
// The storage form of a date and time as UTF-8, written into `out` (its room kept).
void CanonicalDateTimeUtf8(QDate date, QTime time, bool fraction, QByteArray& out);

// Oracle's text of a number: 2, .5, -.5, 1234.5678 (at most 38 significant digits).
QString OraNumberText(double value);
QString OraNumberText(qint64 value);

// TO_NUMBER of a text; throws ORA-01722 when it is not a number.
QVariant ParseOraNumber(const QString& text);
// The quick part of it: a plain decimal ([+-]digits[.digits], at most 18 digits) read
// exactly; false for any other text, which ParseOraNumber reads.
struct PlainNumber
{
    bool integral = true;
    qint64 integer = 0;
    double real = 0;
};
bool ReadPlainNumber(QStringView text, PlainNumber& out);

// Values as the number functions give them (NULL an invalid QVariant, numbers qint64 or
// double): a whole double within 64 bits becomes an integer; MOD; ROUND and TRUNC to places.
QVariant OraNumberValue(double value);
QVariant OraMod(const QVariant& a, const QVariant& b);
// a / b of NUMBER values that are not both whole or do not divide: 15 significant digits.
QVariant OraQuotient(double a, double b);
QVariant OraRound(const QVariant& number, int places, bool truncate);
// ROUND's and TRUNC's places as given (truncated); far beyond any number's digits, they all
// round the same, so they are held within the integers.
int OraRoundPlaces(double places);
// A position, length or count given as any number, truncated. Far past the size of any text or
// value they all act alike, so they are held within 2^53 either way (NaN is 0).
qint64 OraWholeCount(double value);
// POWER, SQRT, EXP, LN, LOG(base, n) and BITAND of such values: NULL in gives NULL; an
// argument out of the function's domain raises ORA-01428, a result beyond NUMBER ORA-01426.
QVariant OraPower(const QVariant& base, const QVariant& exponent);
QVariant OraSqrt(const QVariant& number);
QVariant OraExp(const QVariant& number);
QVariant OraLn(const QVariant& number);
QVariant OraLog(const QVariant& base, const QVariant& number);
QVariant OraBitand(const QVariant& a, const QVariant& b);
// SUBSTR by characters (empty where Oracle gives NULL); INSTR's position of the occurrence
// of `part`, 0 when there is none (ORA-01428 for an occurrence below 1).
QString OraSubstr(const QString& text, double position, std::optional<double> length);
qint64 OraInstr(const QString& text, const QString& part, qint64 position, qint64 occurrence);
// DBMS_LOB.SUBSTR and INSTR on a character LOB (QString) or a BLOB (QByteArray); a BLOB's
// pattern given as text is hexadecimal. NULL as Oracle gives it for arguments out of range; a
// piece longer than the limits (VARCHAR2 bytes, RAW bytes) raises ORA-06502.
QVariant OraLobSubstr(const QVariant& lob, double amount, double offset, qsizetype textBytes,
                      qsizetype rawBytes);
QVariant OraLobInstr(const QVariant& lob, const QVariant& pattern, double offset, double nth);

// TO_CHAR and TO_DATE with Oracle's format models; throw ORA-01821, ORA-01861 ...
QString FormatDateTime(const QDateTime& value, const QString& format, int fractionDigits = 6);
// A zone in the text (TZR, TZH, TZM) gives a time of that zone; `parsed`, when given, gets the
// wall time, the fraction to the microsecond and the zone named (none when none).
QDateTime ParseDateTime(const QString& text, const QString& format, const QDateTime& now,
                        ZonedTimestamp* parsed = nullptr);
QString FormatNumber(double value, const QString& format);

// Intervals as text: DAY TO SECOND "+DD HH:MI:SS.ffffff", YEAR TO MONTH "+YY-MM".
// The text of an INTERVAL literal ('1 2:03' DAY TO MINUTE ...) in that form, the day or
// year padded to `leading` digits; throws ORA-01867 when the text does not fit the fields.
QString IntervalLiteral(const QString& text, const QString& from, const QString& to, int leading);

} // namespace sample
