#pragma once

// Pieces shared by the DDL interpreter's files: a token cursor over one statement, catalog
// statements on the session's connection, and name resolution of schema objects.

#include "platform/db/sample/samplesession.h"
#include "platform/db/sample/samplesql.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace sample::ddl {

class Cursor
{
public:
    explicit Cursor(const QString& sql);

    const QString& sql() const { return m_sql; }
    const Token& peek(int k = 0) const;
    bool at(const char* word, int k = 0) const;
    bool accept(const char* word);
    void expect(const char* word); // ORA-00905 missing keyword ... by word
    Token take();
    bool atEnd() const;
    void expectEnd(); // ORA-00933 when text is left
    int pos() const { return peek().pos + 1; }

    // An identifier (folded unless quoted); ORA-00903/ORA-00904 style error otherwise.
    QString name(int code = 904);
    // [schema.]name
    std::pair<QString, QString> qualified(int code = 903);
    // Names in parentheses: (A, B, C)
    QStringList nameList();
    // Raw text of a balanced span up to (not including) one of the stop words at depth 0,
    // or to the end.
    QString rawUntil(const QStringList& stopWords);
    // The text from the next token to the end, as written; the cursor is then at the end.
    QString rest();
    // Raw text inside the parentheses that start here.
    QString parenthesized();
    // A signed integer literal.
    QString integer();

    [[noreturn]] void fail(int code, const QString& text) const;

private:
    QString m_sql;
    std::vector<Token> m_tokens;
    size_t m_index = 0;
};

// A prepared statement on a connection; errors become ORA-00600 with SQLite's text unless
// the text is already an ORA error.
class Sql
{
public:
    Sql(sqlite3* db, const QString& text);
    ~Sql();
    Sql(const Sql&) = delete;
    Sql& operator=(const Sql&) = delete;
    Sql& bind(int i, const QString& v); // null string binds NULL
    Sql& bind(int i, qint64 v);
    Sql& bindNull(int i);
    bool step();
    void run() { step(); }
    QString text(int i) const;
    qint64 integer(int i) const;
    bool isNull(int i) const;
    void reset(); // ends the read (DDL needs no reader open)

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

// A schema object of the catalog.
struct Object
{
    qint64 id = 0;
    QString owner;
    QString name;
    QString type;
    QString status;
};

// Object by owner, name and type (types: exact OBJECT_TYPE values).
std::optional<Object> FindObject(sqlite3* db, const QString& owner, const QString& name,
                                 const QStringList& types);
// Object in a namespace (1 tables/views/sequences/synonyms/units, 4 indexes ...).
std::optional<Object> FindInNamespace(sqlite3* db, const QString& owner, const QString& name, int ns);

// Inserts an object row; ORA-00955 when the name is taken in its namespace.
qint64 AddObject(SampleSession& session, const QString& owner, const QString& name, const QString& type,
                 int ns, const QString& status = QStringLiteral("VALID"));

// Brings the SQLite triggers that enforce the enabled CHECK, NOT NULL and foreign-key
// constraints in line with the catalog after every DDL: those of the tables, constraints and
// indexes whose catalog rows the DDL changed (logged once TrackConstraintChanges has run on
// the connection), or all of them once NoteAllConstraintsChanged asked for it.
void TrackConstraintChanges(sqlite3* db);
void SyncConstraintTriggers(SampleSession& session);
void SyncAllConstraintTriggers(SampleSession& session);
// A table whose constraint triggers are to be made again although its catalog rows stay.
void NoteConstraintTableChange(sqlite3* db, qint64 tableId);
void NoteAllConstraintsChanged(sqlite3* db);
// The SQLite index of a catalog index. SQLite refuses no duplicate itself (the session's row
// watch checks unique keys when a statement has run); false, and no index, when a unique
// index finds duplicate keys among the rows already there.
bool CreateSqliteIndex(sqlite3* db, const QString& sqliteName, qint64 tableId, const QStringList& columns,
                       bool unique);
// ORA-02293 / ORA-02298 when existing rows break an enabled CHECK or foreign key.
void ValidateConstraint(SampleSession& session, qint64 conId);

// Runs `work` as one DDL transaction of the session (pending work was committed).
template <typename F> void InDdl(SampleSession& session, F&& work)
{
    session.beginDdl();
    try {
        TrackConstraintChanges(session.connection());
        work(session.connection());
        SyncConstraintTriggers(session);
    } catch (...) {
        session.endDdl(false);
        throw;
    }
    session.endDdl(true);
}

// The ids a catalog query with one bound key gives, in its order.
std::vector<qint64> SelectIds(sqlite3* db, const QString& sql, qint64 key);

// The statement time as the catalog stores dates.
QString Now(SampleSession& session);

// The rights check of a DDL statement on an object that exists: another schema needs the
// DBA role or the given ANY privilege (DROP ANY TABLE ...), else ORA-01031.
void CheckSchemaRights(SampleSession& session, const QString& owner, int pos,
                       const QString& anyPrivilege = QString());
// The schema a CREATE names (the current schema when none) and the rights check for an
// object of a kind (TABLE, VIEW, SEQUENCE ...): CREATE <kind> in
// one's own schema, or CREATE ANY <kind> in any, held directly or through a role.
QString CreationSchema(SampleSession& session, const QString& schema, const QString& kind, int pos);
// A system privilege held directly, through a role (nested roles, PUBLIC) or with the DBA
// role, which holds them all.
bool HasSystemPrivilege(SampleSession& session, const QString& privilege);
// ORA-01031 unless the session holds one of the privileges.
void RequireSystemPrivilege(SampleSession& session, const QStringList& privileges, int pos);

// Whether the server version of the database knob is at least `since`.
bool ServerAtLeast(SampleSession& session, const char* since);

// Oracle's error of a name that is not a valid identifier length.
void CheckNameLength(SampleSession& session, const QString& name, int pos);

// The recycle bin's name of a dropped object: BIN$ + 24 characters + $0.
QString RecycleBinName(SampleDatabase& database);

// A column DEFAULT naming a sequence value: ORA-02287 before 12.1, as on those servers.
void CheckColumnDefault(SampleSession& session, const QString& defaultText, int pos);

// A column's type after its name in CREATE or ALTER TABLE ("NUMBER(8,2)", "VARCHAR2(40 CHAR)").
void ParseColumnType(Cursor& c, ColumnDeclaration& col);
// An expression as Oracle keeps it for an index key or a virtual column: column names quoted,
// words upper-cased, blanks only between words ("UPPER("NAME")").
QString NormalisedExpression(const QString& expression, const QStringList& tableColumns);
// The SQLite column type that stores values of an Oracle type.
QString StorageType(const SqlType& t);
// LOB (columns) STORE AS [SECUREFILE | BASICFILE] [segment] (parameters) of CREATE TABLE,
// after LOB; unset parameters keep Oracle's defaults.
struct LobStorage
{
    QStringList columns;
    QString segment, tablespace, cache;
    bool securefile = false;
    std::optional<bool> inRow, logging;
    std::optional<qint64> chunk, pctVersion;
    int pos = 0;
};
LobStorage ParseLobStorage(Cursor& c);
// ORA-00904 for a column the table lacks, ORA-22853 for one that is no LOB.
void WriteLobStorage(SampleSession& session, sqlite3* db, qint64 tableId, const LobStorage& lob);
// [GENERATED ALWAYS] AS (expression) [VIRTUAL] after a column's name or type: whether one
// starts here, and the clause (ORA-54002 for an expression that is not the row's own).
bool AtVirtualColumnClause(const Cursor& c);
void ParseVirtualColumnClause(SampleSession& session, Cursor& c, ColumnDeclaration& col);
// ORA-54012 when a virtual column's expression names a virtual column.
void CheckVirtualReferences(const ColumnDeclaration& col, const QStringList& virtualColumns);
// GENERATED [ALWAYS | BY DEFAULT [ON NULL]] AS IDENTITY [(options)] after a column's type.
bool AtIdentityClause(const Cursor& c);
void ParseIdentityClause(SampleSession& session, Cursor& c, ColumnDeclaration& col);
// ORA-30675 / ORA-30674 and the sequence options' own errors for an identity column.
void CheckIdentityColumn(const ColumnDeclaration& col, const SqlType& type);
// The identity's sequence (ISEQ$$_ and the table's id) and its dictionary row: the column's
// default that draws from it, and its first value and step. `rowsBefore` rows already there
// have taken the first values (ORA-08004 when the sequence has not that many).
struct IdentitySequence
{
    QString defaultText;
    qint64 start = 1;
    qint64 increment = 1;
};
IdentitySequence AddIdentitySequence(SampleSession& session, sqlite3* db, const QString& owner,
                                     qint64 tableId, const ColumnDeclaration& col, qint64 rowsBefore);
// DEFAULT ON NULL: refused before 12.1 as those servers do; recorded for the table's column.
void CheckDefaultOnNull(SampleSession& session, const ColumnDeclaration& col);
void RecordDefaultOnNull(sqlite3* db, qint64 tableId, const ColumnDeclaration& col);
// The catalog row of a table column.
void InsertColumn(sqlite3* db, qint64 objectId, int position, const QString& name, const SqlType& t,
                  bool hasPrecision, bool hasScale, bool notNull, const QString& defaultText);

// The catalog row of a column whose type a query's result gave.
SqlType InsertResultColumn(sqlite3* db, qint64 objectId, int position, const qzdb::ColumnInfo& info,
                           bool notNull);

// INMEMORY options of a table as the dictionary shows them; disabled: NO INMEMORY.
struct InMemory
{
    bool enabled = false;
    QString priority, distribute, compression, duplicate;
    bool compressionGiven = false; // MEMCOMPRESS or NO MEMCOMPRESS was written
};

// The In-Memory setting of one column (INMEMORY ... (col), NO INMEMORY (col)): its compression,
// "DEFAULT" (the table's) or "NO INMEMORY".
struct InMemoryColumn
{
    QString name, compression;
};

// The options after the word INMEMORY.
InMemory ParseInMemory(Cursor& c);

// Physical attributes of a table as CREATE or ALTER TABLE gives them; unset ones keep their
// value (Oracle's default for a new table).
struct TablePhysical
{
    QString tablespace;
    std::optional<qint64> pctFree, pctUsed, iniTrans, maxTrans;
    std::optional<qint64> initialExtent, nextExtent, minExtents, maxExtents, pctIncrease, freelists,
        freelistGroups;
    // OPTIMAL of a rollback segment's storage: the bytes, 0 for OPTIMAL NULL.
    std::optional<qint64> optimal;
    QString bufferPool;
    std::optional<bool> logging, cache, compression, rowMovement;
    std::optional<InMemory> inMemory;
    std::vector<InMemoryColumn> inMemoryColumns;
};

// A constraint as CREATE TABLE or ALTER TABLE ... ADD declares it.
struct ConstraintDef
{
    QString name; // empty: a generated SYS_C name
    QString type; // P, U, R, C
    QStringList columns;
    QString condition; // C
    QString refSchema, refTable;
    QStringList refColumns;
    QString deleteRule = QStringLiteral("NO ACTION");
    bool enabled = true;
    bool validated = true;
    bool deferrable = false;
    bool initiallyDeferred = false; // checked at COMMIT
    QString indexTablespace;        // USING INDEX TABLESPACE of a key; empty: the table's
    TablePhysical indexPhysical;    // the other USING INDEX attributes of a key
    int pos = 0;
};

// A column's name where CREATE or ALTER TABLE declares it (ORA-00972 when too long).
ColumnDeclaration ParseColumnName(SampleSession& session, Cursor& c);
// Whether an out-of-line constraint starts here (in a column list of CREATE or ALTER TABLE).
bool AtTableConstraint(const Cursor& c);
// An out-of-line constraint: [CONSTRAINT name] PRIMARY KEY | UNIQUE | FOREIGN KEY | CHECK, and
// its state (ENABLE, NOVALIDATE ...).
ConstraintDef ParseTableConstraint(Cursor& c);
// What follows a column's type: DEFAULT, NULL / NOT NULL and the inline constraints, which
// go to `constraints`.
void ParseColumnClauses(Cursor& c, ColumnDeclaration& col, std::vector<ConstraintDef>& constraints);
// How the rows already in a table meet its new constraints.
enum class RowCheck {
    None,     // a new, empty table
    Validate, // ALTER TABLE ... ADD: ORA-01449, ORA-02437, ORA-02299, ORA-02298, ORA-02293
    Inserted, // CREATE TABLE ... AS SELECT: as rows being inserted (ORA-01400, ORA-00001 ...)
};
// The catalog rows, key indexes and references of a table's new constraints, checked against
// the rows already there as `rows` says.
void AddConstraints(SampleSession& session, const QString& owner, qint64 tableId, const QString& tablespace,
                    const std::vector<ConstraintDef>& constraints, RowCheck rows);

// The user's default tablespace (USERS where the catalog names none).
QString UserDefaultTablespace(sqlite3* db, const QString& owner);

// One physical clause (TABLESPACE, PCTFREE, STORAGE (...), LOGGING, CACHE, COMPRESS, ROW
// MOVEMENT, [NO] INMEMORY ...); false when the next words are something else.
bool ParsePhysicalClause(SampleSession& session, Cursor& c, TablePhysical& p);
// The parenthesized list after STORAGE.
void ParseStorageClause(Cursor& c, TablePhysical& p);
// ORA-00959 for a tablespace the catalog does not have.
void CheckTablespace(sqlite3* db, const QString& name);
// Records the attributes given (the table's catalog rows are made when missing).
void WriteTablePhysical(sqlite3* db, qint64 tableId, const TablePhysical& p);
// Column values of a catalog table of physical attributes keyed by OBJ_ID.
using PhysicalValues = std::vector<std::pair<QString, QVariant>>;
// Sets the given columns of the object's row of `table`, making the row when missing; columns
// not given keep what an earlier statement set. Values are texts or whole numbers.
void StorePhysicalValues(sqlite3* db, const QString& table, qint64 objectId, const PhysicalValues& values);

// A table made from a query's result columns (CREATE TABLE ... AS SELECT, a materialized
// view's container); `fill` copies the rows. `more` runs in the same DDL transaction with the
// new table's id.
void CreateTableFromQuery(SampleSession& session, const QString& owner, const QString& name,
                          const TablePhysical& physical, const std::vector<ColumnDeclaration>& named,
                          std::vector<ConstraintDef> constraints, const QString& query, int queryPos,
                          bool fill, const std::function<void(sqlite3*, qint64)>& more);

// Materialized views, their logs and refresh groups (DBMS_MVIEW, DBMS_REFRESH blocks).
void CreateMaterializedView(SampleSession& session, Cursor& c);
void AlterMaterializedView(SampleSession& session, Cursor& c);
void CreateMaterializedViewLog(SampleSession& session, Cursor& c);
void AlterMaterializedViewLog(SampleSession& session, Cursor& c);
// Drops a materialized view with its container table and implicit refresh group.
void DropMaterializedView(SampleSession& session, sqlite3* db, const Object& mview);
// Drops the log on a master table with its log table; false when there is none.
bool DropMaterializedViewLog(SampleSession& session, sqlite3* db, const QString& owner,
                             const QString& master);
// Compiles a materialized view: VALID when its query resolves.
void CompileMaterializedView(SampleSession& session, sqlite3* db, const Object& mview);
// Whether a text is a block of DBMS_MVIEW or DBMS_REFRESH calls the interpreter runs.
bool IsRefreshBlock(const QString& sql);
void RunRefreshBlock(SampleSession& session, const QString& sql);

// One key of CREATE INDEX: a column, or an expression; either may be descending.
struct IndexKey
{
    QString column;
    QString expression;
    bool descending = false;
    int pos = 0;
};
// The hidden SYS_NCnnnnn$ column of a function-based (or descending) index key: its catalog
// row with the expression as Oracle normalises it; returns its name.
QString AddHiddenIndexColumn(SampleSession& session, sqlite3* db, const QString& tableOwner,
                             const QString& tableName, qint64 tableId, const IndexKey& key);

// Clusters and their tables.
void CreateCluster(SampleSession& session, Cursor& c);
void AlterCluster(SampleSession& session, Cursor& c);
// CLUSTER [schema.]cluster (columns) of CREATE TABLE.
struct ClusterMembership
{
    QString schema, name;
    QStringList columns;
    int pos = 0;
};
ClusterMembership ParseClusterClause(Cursor& c);
// Puts a new table in its cluster: ORA-00943 for a missing cluster, ORA-01753 when the
// columns are not declared as the cluster key.
void AddTableToCluster(sqlite3* db, const QString& tableOwner, qint64 tableId, const ClusterMembership& m);
std::vector<qint64> ClusterTables(sqlite3* db, qint64 clusterId);

// ORGANIZATION INDEX of CREATE TABLE: the table's rows stay in its SQLite table; the
// dictionary shows the index-organized table, its IOT - TOP index and its overflow segment.
struct IndexOrganization
{
    std::optional<qint64> pctThreshold;
    QString including;
    std::optional<TablePhysical> overflow;
};
// PCTTHRESHOLD, INCLUDING, OVERFLOW [physical clauses], COMPRESS n; false for other words.
bool ParseIndexOrganizationClause(SampleSession& session, Cursor& c, IndexOrganization& iot);
void OrganizeByIndex(SampleSession& session, sqlite3* db, const QString& owner, qint64 tableId,
                     const IndexOrganization& iot);

// Whether a view's or materialized view's query resolves in the owner's schema. One that does
// not is a compile error: the statement succeeds with Oracle's warning.
bool CompileQuery(SampleSession& session, const QString& owner, const QString& query);
// STATUS VALID or INVALID and a new LAST_DDL_TIME, as ALTER ... COMPILE leaves an object.
void SetCompiledStatus(SampleSession& session, sqlite3* db, qint64 objectId, bool valid);
// The names of a table's (or cluster's) columns in their order.
QStringList ColumnNames(sqlite3* db, qint64 objectId);
// A size of STORAGE or SIZE: n, nK, nM, nG or nT bytes.
qint64 ParseSize(Cursor& c);

// Entry points of the statement families.
// CREATE [GLOBAL TEMPORARY] TABLE after its leading words.
// `ofType`: the owner and name of the object type of an object table (CREATE TABLE ... OF),
// whose attributes the statement in `c` already lists as columns.
void CreateTable(SampleSession& session, Cursor& c, bool temporary,
                 const std::pair<QString, QString>* ofType = nullptr);
void CreateIndex(SampleSession& session, Cursor& c, bool unique, bool bitmap);
void CreateView(SampleSession& session, Cursor& c, bool orReplace, bool force);
void CreateSequence(SampleSession& session, Cursor& c);
// ALTER SEQUENCE after its leading words.
void AlterSequence(SampleSession& session, Cursor& c);
void CreateSynonym(SampleSession& session, Cursor& c, bool orReplace, bool isPublic);
void CreateDatabaseLink(SampleSession& session, Cursor& c, bool isPublic);
void CreateUser(SampleSession& session, Cursor& c);
// What follows IDENTIFIED in CREATE and ALTER USER: BY password (its case kept as typed, quoted
// or not), EXTERNALLY or GLOBALLY [AS 'name'].
struct UserIdentification
{
    QString authentication; // PASSWORD, EXTERNAL, GLOBAL
    QString password;
    QString externalName;
};
UserIdentification ParseUserIdentification(Cursor& c);
// In the DDL's transaction: how the user is identified and, for a password, when it was set
// (its lifetime counts from then); a user without a password keeps no hash.
void RecordUserIdentification(SampleSession& session, sqlite3* db, const QString& user,
                              const UserIdentification& identification);
void CreateRole(SampleSession& session, Cursor& c);
// ALTER and DROP USER, ALTER and DROP ROLE, CREATE, ALTER and DROP PROFILE, each after its
// leading words.
void AlterUser(SampleSession& session, Cursor& c);
void DropUser(SampleSession& session, Cursor& c);
void AlterRole(SampleSession& session, Cursor& c);
void DropRole(SampleSession& session, Cursor& c);
void CreateProfile(SampleSession& session, Cursor& c, bool alter);
// FLASHBACK TABLE ... TO BEFORE DROP [RENAME TO name], after FLASHBACK.
void Flashback(SampleSession& session, Cursor& c);
// CREATE [BIGFILE] [TEMPORARY | UNDO] TABLESPACE after CREATE; ALTER and DROP TABLESPACE after
// their leading words.
void CreateTablespace(SampleSession& session, Cursor& c);
void AlterTablespace(SampleSession& session, Cursor& c);
void DropTablespace(SampleSession& session, Cursor& c);
// ALTER DATABASE [name] DATAFILE | TEMPFILE files RESIZE | AUTOEXTEND | ONLINE | OFFLINE [FOR DROP],
// after ALTER DATABASE.
void AlterDatabaseFile(SampleSession& session, Cursor& c);
// Rollback segments (manual undo only): CREATE [PUBLIC] from ROLLBACK on, ALTER and DROP from
// SEGMENT on.
void CreateRollbackSegment(SampleSession& session, Cursor& c, bool isPublic);
void AlterRollbackSegment(SampleSession& session, Cursor& c);
void DropRollbackSegment(SampleSession& session, Cursor& c);
// Whether the session may grant or revoke a system privilege or a role: GRANT ANY PRIVILEGE or
// GRANT ANY ROLE, or the admin option on it.
bool MayGrantSystem(SampleSession& session, const QString& privilegeOrRole, bool role);
void DropProfile(SampleSession& session, Cursor& c);
void CreateDirectory(SampleSession& session, Cursor& c, bool orReplace);
void CreateLibrary(SampleSession& session, Cursor& c, bool orReplace);
// RDSADMIN.RDSADMIN_UTIL.CREATE_DIRECTORY: a directory under RDS's own folder for user
// directories, which the procedure picks (the caller needs no CREATE ANY DIRECTORY).
void CreateRdsDirectory(SampleSession& session, const QString& name);
void Comment(SampleSession& session, Cursor& c);
void Grant(SampleSession& session, Cursor& c);
// A grant of `privileges` on a view (or a view with grants being replaced) hands on what the
// view reads: ORA-01720 naming the first object of another schema, read directly or through
// the owner's views and any synonyms, on which the view's owner lacks the grant option.
void CheckViewGrantOption(SampleSession& session, sqlite3* db, const Object& view,
                          const QStringList& privileges, int pos);
void Revoke(SampleSession& session, Cursor& c);
void Drop(SampleSession& session, Cursor& c);
void Purge(SampleSession& session, Cursor& c);
void Rename(SampleSession& session, Cursor& c);
void Truncate(SampleSession& session, Cursor& c);
void AlterTable(SampleSession& session, Cursor& c);
void AlterIndex(SampleSession& session, Cursor& c);
void AlterCompile(SampleSession& session, Cursor& c);
void Analyze(SampleSession& session, Cursor& c);
// AUDIT and NOAUDIT are checked (object, privileges) and accepted; no audit trail is kept.
void Audit(SampleSession& session, Cursor& c);
void DestroyRefreshGroup(SampleSession& session, const QString& name);

// The unique index of a primary or unique key, named after the constraint. ORA-02437 on
// duplicate keys.
qint64 CreateKeyIndex(SampleSession& session, const QString& owner, qint64 tableId, const QString& name,
                      const QStringList& columns, const QString& tablespace);

// Changes the declaration of one column of a table's SQLite table in place: its SQLite type
// (with its collation) and whether SQLite refuses NULL. The rows are not touched, so only
// changes that leave them valid come here (a type of an empty column, a NOT NULL dropped,
// a NOT NULL over a column without NULL).
void RedeclareSqliteColumn(sqlite3* db, qint64 tableId, const QString& column,
                           const std::optional<QString>& type, std::optional<bool> notNull);

// The PARTITION BY clause of CREATE TABLE.
struct SubpartitionDef
{
    QString name; // empty: a generated SYS_SUBP name
    QString tablespace;
    std::optional<InMemory> inMemory; // its own [NO] INMEMORY clause
    TablePhysical physical;           // PCTFREE, STORAGE (...) ... (not its tablespace)
    int pos = 0;
};

struct PartitionDef
{
    QString name;           // empty: a generated SYS_P name
    QStringList values;     // bound expressions as written; an empty one is MAXVALUE
    bool isDefault = false; // VALUES (DEFAULT)
    QString tablespace;
    int subCount = 0; // SUBPARTITIONS n of this partition
    QStringList subTablespaces;
    std::vector<SubpartitionDef> subs;
    int pos = 0;
    std::optional<InMemory> inMemory; // its own [NO] INMEMORY clause
    TablePhysical physical;           // PCTFREE, STORAGE (...) ... (not its tablespace)
};

struct Partitioning
{
    QString type; // RANGE, LIST, HASH
    QStringList keys;
    QString subType; // empty, or HASH
    QStringList subKeys;
    int subCount = 0; // the table's SUBPARTITIONS n
    QStringList subTablespaces;
    std::vector<PartitionDef> parts;
    int pos = 0;
};

// Parses what follows PARTITION BY.
Partitioning ParsePartitioning(Cursor& c);
// Catalog rows of the partitions of a new table, and the triggers that keep its rows in
// them. `columns`: the table's columns and types.
void CreatePartitions(SampleSession& session, const QString& owner, const QString& tableName, qint64 tableId,
                      const Partitioning& partitioning,
                      const std::vector<std::pair<QString, SqlType>>& columns, const QString& tablespace);
bool IsPartitioned(sqlite3* db, qint64 tableId);
// The partitions of a LOCAL index: those of its table, with the same names and bounds.
void CreateLocalIndexPartitions(SampleSession& session, const QString& owner, const QString& indexName,
                                qint64 indexId, qint64 tableId, const QString& tablespace);
// A column of a user-defined object or collection type; a nested table (TABLE OF) needs a
// NESTED TABLE ... STORE AS clause (ORA-22913).
struct UserTypeColumn
{
    QString typeOwner, typeName;
    bool nestedTable = false;
    QString element; // a collection's element type as declared
};
// When the next words name a user-defined type, reads them (else the cursor stays).
std::optional<UserTypeColumn> ParseUserTypeColumn(SampleSession& session, Cursor& c, const QString& owner);
// Such a column's storage here: an opaque value.
ColumnTypeInfo UserTypeColumnType();
// A column a query's object (OWNER.NAME) fills, recorded as a column of that type.
void RecordObjectColumn(sqlite3* db, qint64 tableId, const QString& column, const QString& object);
// NESTED TABLE col STORE AS name [(attributes)] [RETURN [AS] LOCATOR | VALUE], after NESTED TABLE.
struct NestedTableStorage
{
    QString column, storageName, tablespace;
    QString returnType = QStringLiteral("VALUE");
    int pos = 0;
};
NestedTableStorage ParseNestedTableClause(SampleSession& session, Cursor& c);
// ORA-22912 / ORA-22913 / ORA-00955 for storage clauses that do not fit the columns.
void CheckNestedTables(const std::vector<ColumnDeclaration>& columns,
                       const std::vector<std::optional<UserTypeColumn>>& userTypes,
                       const std::vector<NestedTableStorage>& storages, const QString& tableName);
// In the DDL transaction of CREATE TABLE: the columns' types and the storage tables.
void RecordUserTypeColumns(SampleSession& session, sqlite3* db, const QString& owner, qint64 tableId,
                           const QString& tablespace, const std::vector<ColumnDeclaration>& columns,
                           const std::vector<std::optional<UserTypeColumn>>& userTypes,
                           const std::vector<NestedTableStorage>& storages);
// The storage tables of a table's nested table columns; whether a table is one of them.
std::vector<qint64> NestedStorageTables(sqlite3* db, qint64 parentId);
bool IsNestedStorageTable(sqlite3* db, qint64 tableId);
// Removes a dropped table's rows of both.
void ForgetUserTypeColumns(sqlite3* db, qint64 tableId);

// The physical attributes given to one partition or subpartition (its tablespace is kept
// with the partition).
void WritePartitionPhysical(sqlite3* db, qint64 partitionId, const TablePhysical& p);

// Physical attributes of an index: a table's, and the degree of PARALLEL ('DEFAULT' without
// a number, '1' for NOPARALLEL).
struct IndexPhysical
{
    TablePhysical physical;
    QString degree;
};
// One attribute clause of CREATE or ALTER INDEX; false when the next words are something else.
bool ParseIndexPhysicalClause(SampleSession& session, Cursor& c, IndexPhysical& p);
// Records the attributes given; `fresh` forgets those of an earlier object with the same id.
void WriteIndexPhysical(sqlite3* db, qint64 indexId, const IndexPhysical& p, bool fresh);

// LOCAL (PARTITION [name] [attributes] [(SUBPARTITION [name] [TABLESPACE t], ...)], ...):
// the names and attributes of a local index's partitions, in the table's partition order.
struct LocalSubpartitionDef
{
    QString name;
    QString tablespace;
};
struct LocalPartitionDef
{
    QString name;
    QString tablespace;
    TablePhysical physical;
    std::vector<LocalSubpartitionDef> subpartitions;
    bool subpartitionsGiven = false;
};
std::vector<LocalPartitionDef> ParseLocalPartitionList(SampleSession& session, Cursor& c);
// Names the partitions CreateLocalIndexPartitions made after the list and gives them their
// attributes: ORA-14024 / ORA-14186 when the counts differ from the table's.
void ApplyLocalPartitionList(sqlite3* db, qint64 indexId, const std::vector<LocalPartitionDef>& list,
                             int pos);
// ALTER INDEX ... MODIFY [SUB]PARTITION p attributes | UNUSABLE (the cursor at [SUB]PARTITION).
void ModifyIndexPartition(SampleSession& session, const Object& index, Cursor& c, int pos);
// ALTER INDEX ... RENAME [SUB]PARTITION a TO b (the cursor at [SUB]PARTITION).
void RenameIndexPartition(SampleSession& session, const Object& index, Cursor& c, int pos);

// The partition objects of a table or index follow its name (recycle bin, RENAME).
void RenamePartitionObjects(sqlite3* db, qint64 baseId, const QString& newName);
// Removes every partition row of a table or index.
void DropPartitionObjects(sqlite3* db, qint64 baseId);
// ALTER TABLE ... DROP [SUB]PARTITION: the rows, the partition and its local index
// partitions; global indexes become UNUSABLE unless `updateIndexes`.
void DropTablePartition(SampleSession& session, const Object& table, const QString& partition, bool sub,
                        bool updateIndexes, int pos);

// ALTER TABLE ... ADD PARTITION (the cursor is after ADD PARTITION): the partition, its
// subpartitions and the matching partitions of local indexes. A range bound must be above the
// last one, list values new; a hash partition takes a share of the rows, so global indexes
// become UNUSABLE unless UPDATE INDEXES.
void AddTablePartition(SampleSession& session, const Object& table, Cursor& c, int pos);
// UPDATE [GLOBAL] INDEXES of a partition operation: whether it is there.
bool AcceptUpdateIndexes(Cursor& c);
// COALESCE PARTITION of a hash-partitioned table: its last partition and the matching
// partitions of local indexes go; global indexes UNUSABLE unless `updateIndexes`.
void CoalesceTablePartition(SampleSession& session, const Object& table, bool updateIndexes, int pos);
// TRUNCATE PARTITION: the partition's rows; global indexes UNUSABLE unless `updateIndexes`.
void TruncateTablePartition(SampleSession& session, const Object& table, const QString& partition,
                            bool updateIndexes, int pos);
// MOVE [SUB]PARTITION [TABLESPACE t] [physical attributes]: its local index (sub)partitions
// UNUSABLE, and the global indexes unless `updateIndexes`.
void MoveTablePartition(SampleSession& session, const Object& table, const QString& partition, bool sub,
                        const TablePhysical& physical, bool updateIndexes, int pos);
// RENAME [SUB]PARTITION a TO b (the local index (sub)partitions of the same name follow).
void RenameTablePartition(SampleSession& session, const Object& table, const QString& from, const QString& to,
                          bool sub, int pos);
// MODIFY [SUB]PARTITION p (the cursor is after its name): physical attributes, [NO] INMEMORY,
// and for a partition ADD SUBPARTITION and COALESCE SUBPARTITION.
void ModifyTablePartition(SampleSession& session, const Object& table, const QString& partition, bool sub,
                          Cursor& c, int pos);
// SPLIT PARTITION p (the cursor is after its name) AT (bound) | VALUES (list) [INTO (PARTITION a,
// PARTITION b)] [UPDATE INDEXES]: two partitions in its place, with their local index
// partitions; the rows follow their keys.
void SplitTablePartition(SampleSession& session, const Object& table, const QString& partition, Cursor& c,
                         int pos);
// TRUNCATE SUBPARTITION s: the rows of a subpartition.
void TruncateTableSubpartition(SampleSession& session, const Object& table, const QString& subpartition,
                               bool updateIndexes, int pos);

// Marks INVALID the valid views that read the object (by name or through a synonym) and the
// stored units that name it, and what depends on those in turn: the object changed shape or
// went away.
void InvalidateDependentViews(SampleSession& session, sqlite3* db, const QString& owner, const QString& name);

// Drops a table with its indexes and catalog rows for good.
void PurgeTable(SampleSession& session, sqlite3* db, qint64 objectId);

// ORA-38301: DDL or DML on an object in the recycle bin.
EDatabaseError InRecycleBinError(int pos);

// A table the session may change: it exists, it is the session's own (or the session has the
// DBA role or the ANY privilege) and it is not in the recycle bin.
Object TableToChange(SampleSession& session, sqlite3* db, const QString& owner, const QString& name, int pos,
                     const QString& anyPrivilege);

// An index's catalog rows, its SQLite index and the hidden columns only it used.
void DropIndexObject(sqlite3* db, qint64 indexId);

std::vector<qint64> TableIndexes(sqlite3* db, qint64 tableId);

void DropConstraintRows(sqlite3* db, qint64 conId);

// Drops columns of a table with what hangs on them (constraints on them alone, indexes over
// them), as ALTER TABLE ... DROP and SET UNUSED do: ORA-00904, ORA-12983, ORA-12984, ORA-12991.
void DropTableColumns(SampleSession& session, sqlite3* db, const Object& table, const QStringList& columns,
                      int pos);

// What is built on a type: the table columns of it and the object tables of it, and the other
// types that name it (attributes, elements, supertypes, method signatures).
struct TypeDependents
{
    std::vector<std::pair<Object, QString>> columns; // a table and its column
    std::vector<qint64> objectTables;
    std::vector<qint64> types;
    bool hasTables() const { return !columns.empty() || !objectTables.empty(); }
};
TypeDependents DependentsOfType(sqlite3* db, const QString& owner, const QString& name);
// ORA-02303, what DROP TYPE and CREATE OR REPLACE TYPE answer for a type with such dependents.
EDatabaseError TypeHasDependents(int pos);

// RENAME of a table, view, sequence or synonym in the owner's namespace.
void RenameObject(SampleSession& session, sqlite3* db, const QString& owner, const QString& from,
                  const QString& to, int pos);

// DBMS_STATS.GATHER_/DELETE_TABLE_STATS, _INDEX_STATS and _SCHEMA_STATS with their arguments
// (named ones with their names, upper case or not): ORA-20000 as the package raises it for an
// object that is not there or not the caller's to analyse.
enum class DbmsStatsCall { Done, Unknown, WrongArguments };
DbmsStatsCall CallDbmsStats(SampleSession& session, const QString& procedure,
                            const std::vector<std::pair<QString, QVariant>>& args);

// Raises the error injected for a statement a DDL runs as a part of itself (DROP USER ...
// CASCADE drops each object by its own DROP), as a failure of that part would.
void FailIfInjected(SampleSession& session, const QString& sql);

} // namespace sample::ddl
