#pragma once

// The contract between the data-access layer (TqzConnection, TqzQuery) and a database
// driver. Two drivers implement it: "sample" (the built-in sample database) and "oci" (the
// Oracle client library loaded at run time). Drivers never talk to the user: every failure
// is an EDatabaseError, every result goes back to the caller.
//
// Values travel as QVariant:
//   NULL                           invalid QVariant
//   VARCHAR2, CHAR, N*, LONG, CLOB QString (CHAR values blank-padded as stored)
//   NUMBER, FLOAT, INTEGER         qlonglong when integral and within 64 bits, else double;
//                                  a QString of decimal digits when a double would lose them
//   BINARY_FLOAT, BINARY_DOUBLE    double
//   DATE, TIMESTAMP                QDateTime with Qt::UTC used as "no time zone" (Oracle's
//                                  DATE and TIMESTAMP carry none; UTC keeps DST out)
//   TIMESTAMP WITH [LOCAL] TZ      QDateTime with an offset from UTC
//   INTERVAL ...                   QString in Oracle's text form ("+01 02:03:04.000000")
//   RAW, LONG RAW, BLOB            QByteArray
//   ROWID                          QString (Oracle's 18-character form)
//   LOB not fetched with the rows  LobLocator (see Statement::setFetchLobs)
// An empty string is never a value: Oracle treats '' as NULL, and drivers bind it as NULL.

#include "platform/db/qzdberror.h"

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace qzdb {

class PackedRows;

enum class AuthMode { Normal, SysDba, SysOper };

// What a driver needs to log a session on. Built by TqzConnection from its name=value
// parameters ("User_Name", "Password", "Database", "AuthMode", "OSAuthent", "CharacterSet").
struct ConnectParams
{
    QString userName;
    QString password;
    QString database; // the connect identifier as the user typed it
    AuthMode authMode = AuthMode::Normal;
    bool osAuthent = false;
    QString characterSet; // client character set name, empty = the driver's default
    // Client library location (the oci driver; ignored by others).
    QString vendorLib;  // full path of the client library, empty = the usual search
    QString vendorHome; // Oracle home folder
    QString tnsAdmin;   // network configuration folder
};

// Statement kinds as the callers classify a prepared statement.
enum class StatementKind {
    Unknown,
    Select,
    SelectForLock,
    SelectForUnlock,
    Delete,
    Insert,
    Merge,
    Update,
    Create,
    Alter,
    Drop,
    StoredProc,
    StoredProcWithCrs,
    StoredProcNoCrs,
    Execute,
    StartTransaction,
    Commit,
    Rollback,
    Set,
    SetSchema,
    Other,
    NotResolved
};

// Oracle data types as the driver describes them. Unmappable is a type the driver cannot
// hand to the layer (object, collection, XMLTYPE columns ...).
enum class OraType {
    Unmappable,
    Varchar2,
    NVarchar2,
    Char,
    NChar,
    Long,
    Number,
    Float,
    BinaryFloat,
    BinaryDouble,
    Date,
    Timestamp,
    TimestampTz,
    TimestampLtz,
    IntervalYM,
    IntervalDS,
    Raw,
    LongRaw,
    Clob,
    NClob,
    Blob,
    BFile,
    RowId,
    Cursor
};

bool isCharacterType(OraType type); // VARCHAR2, NVARCHAR2, CHAR, NCHAR, LONG
bool isLobType(OraType type);       // CLOB, NCLOB, BLOB, BFILE
bool isNationalType(OraType type);  // NVARCHAR2, NCHAR, NCLOB

// One column of a result, from the statement's description (never from the data).
struct ColumnInfo
{
    QString name; // label: alias, or the expression as Oracle reports it
    OraType type = OraType::Varchar2;
    QString typeName;           // Oracle's name: "VARCHAR2", "NUMBER", "TIMESTAMP(6)" ...
    int byteSize = 0;           // size in bytes (DATA_LENGTH)
    int charLength = 0;         // length in characters for character types, else 0
    bool charSemantics = false; // declared with CHAR length semantics
    int precision = 0;          // NUMBER: 0 for plain NUMBER
    int scale = 0;              // NUMBER: -127 for plain NUMBER (as OCI reports)
    bool nullable = true;
};

enum class BindDirection { In, Out, InOut, Result };

// A bind variable by name (without the leading ':'), with one value per execution row.
// For a plain execution values has one element; for array execution arraySize elements.
// Out and in/out binds receive their values back in values.
struct BindVariable
{
    QString name;
    BindDirection direction = BindDirection::In;
    OraType type = OraType::Varchar2; // how to bind; Unmappable is refused by the driver
    int maxSize = 0;                  // room for out values (characters or bytes), 0 = default
    std::vector<QVariant> values;
};

// Handle of a LOB value that was left on the server (fetchLobs off). Read it through the
// statement that produced it while that statement is open.
struct LobLocator
{
    qint64 id = 0;
    OraType type = OraType::Clob;
};

// What the server said about a call that succeeded ("success with info"): the work was
// done, and Oracle's text is for the user ("ORA-24344: success with compilation error",
// "ORA-28002: the password will expire within 7 days"). Empty when there was nothing.
struct ServerWarning
{
    int code = 0;
    QString message;
    bool isEmpty() const { return message.isEmpty(); }
};

class Statement
{
public:
    virtual ~Statement() = default;

    // Parses and classifies; no data is touched. Throws on a syntax error the server
    // reports at parse time.
    virtual void prepare(const QString& sql) = 0;
    virtual StatementKind kind() const = 0;

    // Runs the prepared statement arraySize times (1 for a plain call) with the binds given
    // by name. A query opens its cursor (arraySize must be 1). Array execution stops at the
    // first failing row: the error's rowIndex() tells which, rowsAffected() the rows done.
    virtual void execute(std::vector<BindVariable>& binds, int arraySize = 1) = 0;

    // Result description of an executed query (empty for other statements).
    virtual const std::vector<ColumnInfo>& columns() const = 0;

    // Appends up to maxRows rows (each columns().size() values) to rows; returns how many
    // were appended. 0 means the cursor is exhausted.
    virtual int fetch(std::vector<std::vector<QVariant>>& rows, int maxRows) = 0;

    // The same rows appended to a packed block (see PackedRows), for callers that keep many
    // rows. The default packs what fetch() gives; a driver overrides it to pack straight from
    // its own buffers.
    virtual int fetchPacked(PackedRows& rows, int maxRows);

    // Rows inserted, updated or deleted by the last execution (for array execution: summed
    // over the rows done); for a query, the rows fetched so far.
    virtual qint64 rowsAffected() const = 0;

    // Rows each execution row of the last DML execution changed, in order (as Oracle's DML
    // row count array): one entry per row done, so after a failure at row k the k rows
    // before it. Empty for a query.
    virtual const std::vector<qint64>& rowCounts() const = 0;

    // When off, LOB columns come back as LobLocator values, read with readLob.
    virtual void setFetchLobs(bool on) = 0;
    virtual QVariant readLob(const LobLocator& locator) = 0;

    // Ends the cursor; the statement stays prepared.
    virtual void close() = 0;

    // The warning of the last execute, or of a later fetch that brought one; each execute
    // starts without. Drivers whose server never warns keep the default.
    virtual ServerWarning warning() const { return {}; }
};

class Session
{
public:
    virtual ~Session() = default;

    virtual std::unique_ptr<Statement> createStatement() = 0;

    // Transactions stay open until one of these is called (never committed automatically;
    // closing a session rolls back).
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;

    // Asks a running call of this session to stop (ORA-01013). Safe from any thread.
    virtual void breakExecution() = 0;

    // Version text of the server, five dot-separated parts ("19.0.0.0.0").
    virtual QString serverVersion() = 0;

    // False once the session is known to be gone (killed, network lost).
    virtual bool isAlive() = 0;

    // Logs off (pending work rolled back). Further calls fail.
    virtual void disconnect() = 0;

    // The warning the server gave with the logon (a password about to expire ...).
    virtual ServerWarning logonWarning() const { return {}; }
};

class Driver
{
public:
    virtual ~Driver() = default;

    // "sample" or "oci".
    virtual QString name() const = 0;

    // Client library version as Oracle numbers it (19.3.0.0.0 gives 190300000); 0 when no
    // client library is loaded.
    virtual int clientVersion() const = 0;

    // Logs a new session on; throws EDatabaseError (ORA-01017, ORA-12154, the client library
    // message ...) on failure.
    virtual std::unique_ptr<Session> connect(const ConnectParams& params) = 0;

    // Whether a logon may be made ahead of the need, on a worker thread, and dropped when it is
    // not used: only when a logon leaves nothing behind but its session (no failed attempt
    // counted by a server, no client library loaded off the user-interface thread).
    virtual bool logsOnAhead() const { return false; }
    // Whether a session logged on with `made` is the one a logon with `wanted` would make:
    // the parameters this driver reads are the same.
    virtual bool sameLogon(const ConnectParams& made, const ConnectParams& wanted) const
    {
        Q_UNUSED(made);
        Q_UNUSED(wanted);
        return false;
    }

    // Job runs this process makes on the driver's databases that have not ended (a server's
    // jobs run on the server: none). A program that ends would cut them.
    virtual int jobRunsGoing() const { return 0; }
    // The program ends: no scheduled run of this process starts any more, and with `stop`
    // the runs going are broken, each logged as stopped by the program's end.
    virtual void endJobRuns(bool stop) { Q_UNUSED(stop); }
    // Whether `path` names one of the files this driver's databases open in this process keep.
    virtual bool holdsFile(const QString& path) const
    {
        Q_UNUSED(path);
        return false;
    }
    // The file that holds the database `connectIdentifier` names, without opening it: empty
    // for a database of a server or one held in memory.
    virtual QString databaseFile(const QString& connectIdentifier) const
    {
        Q_UNUSED(connectIdentifier);
        return {};
    }
};

// Driver registry. Each driver is registered once, before the first connection that needs
// it (registering nullptr removes one). Drivers live for the whole process. With no "oci"
// driver registered, a connection to a non-sample identifier fails with the client-library
// message, as when the library cannot be loaded.
void registerDriver(const QString& name, Driver* driver);
Driver* findDriver(const QString& name);
// Whether `path` names one of the files of a database open in this process, by any driver.
bool isOpenDatabaseFile(const QString& path);

// Job runs of this process on every registered driver's databases, and their end with the
// program (Driver::jobRunsGoing, Driver::endJobRuns).
int JobRunsGoing();
void EndJobRuns(bool stop);

// The driver for a connect identifier: "sample:..." (any case) selects "sample", anything
// else "oci".
QString driverNameFor(const QString& connectIdentifier);

} // namespace qzdb

Q_DECLARE_METATYPE(qzdb::LobLocator)
