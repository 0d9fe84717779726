// Storage: FLASHBACK TABLE ... TO BEFORE DROP, tablespaces and their files (catalog rows:
// nothing is made on disk), rollback segments, and the tablespace quota an INSERT is charged against.

#include "platform/db/sample/ddl/sampleddlsupport.h"
#include "platform/db/sample/sampleerrors.h"

#include <QHash>
#include <QMutex>

#include <tuple>

#include <sqlite3.h>

namespace sample::ddl {

// Parses the whole statement before touching the catalog, then brings the table back purely by
// renaming. Its row in SYS$OBJ keeps its OBJ_ID, so whatever refers to the table by id still
// holds. Forms that are not carried out, such as a list of tables or a target other than BEFORE
// DROP, raise Unimplemented rather than being ignored.
void Flashback(SampleSession& session, Cursor& c)
{
    if (!ServerAtLeast(session, "10.0"))
        c.fail(900, QStringLiteral("invalid SQL statement"));
    if (!c.at("TABLE"))
        throw Unimplemented(QStringLiteral("FLASHBACK ") + c.peek().text, c.pos());
    c.take();
    const int pos = c.pos();
    const auto [schema, name] = c.qualified(903);
    if (c.at(","))
        throw Unimplemented(QStringLiteral("FLASHBACK of several tables"), c.pos());
    c.expect("TO");
    if (!c.at("BEFORE"))
        throw Unimplemented(QStringLiteral("FLASHBACK TABLE TO ") + c.peek().text, c.pos());
    c.take();
    c.expect("DROP");
    QString newName;
    // Position reported by ORA-38312 below. Without RENAME TO the clash comes from the table's own
    // old name, so it starts at the table; with RENAME TO it moves to the new name.
    int newPos = pos;
    if (c.accept("RENAME")) {
        c.expect("TO");
        newPos = c.pos();
        newName = c.name();
        CheckNameLength(session, newName, newPos);
    }
    c.expectEnd();
    const QString owner = schema.isEmpty() ? session.context().schema : schema;
    InDdl(session, [&](sqlite3* db) {
        // By its BIN$ name, or the table of that original name dropped last.
        Sql find(db,
                 QStringLiteral("SELECT OBJ_ID, ORIGINAL_NAME FROM \"SYS$RECYCLEBIN\" WHERE OWNER = ? AND "
                                "TYPE = 'TABLE' AND (OBJECT_NAME = ? OR ORIGINAL_NAME = ?) "
                                "ORDER BY OBJECT_NAME = ? DESC, DROPSCN DESC, DROPTIME DESC"));
        // The comparison in ORDER BY yields 1 for an exact BIN$ match, so that row sorts before
        // matches by original name. Only the first row is read: if T was dropped at SCN 10 and
        // again at SCN 20, FLASHBACK TABLE T restores the one of 20, and a second FLASHBACK can
        // then reach the one of 10.
        find.bind(1, owner).bind(2, name).bind(3, name).bind(4, name);
        if (!find.step())
            throw OraError(38305, QStringLiteral("object not in RECYCLE BIN"), pos);
        const qint64 id = find.integer(0);
        // The columns are copied out before the reset, because a reset statement no longer has a
        // current row.
        const QString restored = newName.isEmpty() ? find.text(1) : newName;
        find.reset();
        // The rights check follows the lookup, so a name that is not in the bin gives ORA-38305
        // whatever rights the user has.
        CheckSchemaRights(session, owner, pos, QStringLiteral("DROP ANY TABLE"));
        // The old name may have been taken since the drop. If T was dropped and a new T created, a
        // plain FLASHBACK fails here and the user has to add RENAME TO with a free name.
        if (FindInNamespace(db, owner, restored, 1))
            throw OraError(38312, QStringLiteral("original name is used by an existing object"), newPos);
        Sql rename(db, QStringLiteral("UPDATE \"SYS$OBJ\" SET NAME = ?, LAST_DDL_TIME = ? WHERE OBJ_ID = ?"));
        rename.bind(1, restored).bind(2, Now(session)).bind(3, id).run();
        RenamePartitionObjects(db, id, restored);
        // Its nested tables take their names back; its indexes, triggers and constraints keep
        // their BIN$ names, as on Oracle.
        Sql nested(
            db, QStringLiteral("SELECT OBJ_ID, ORIGINAL_NAME FROM \"SYS$RECYCLEBIN\" WHERE BASE_OBJECT = ? "
                               "AND TYPE = 'NESTED TABLE'"));
        nested.bind(1, id);
        // The rows are collected first and the updates run afterwards, because SQLite does not
        // define whether a SELECT that is still being stepped sees changes made on the same
        // connection.
        std::vector<std::pair<qint64, QString>> storage;
        while (nested.step())
            storage.emplace_back(nested.integer(0), nested.text(1));
        nested.reset();
        for (const auto& [storageId, original] : storage) {
            Sql back(db, QStringLiteral("UPDATE \"SYS$OBJ\" SET NAME = ? WHERE OBJ_ID = ?"));
            back.bind(1, original).bind(2, storageId).run();
        }
        // Removes the table's own entry and those of everything dropped along with it. Indexes and
        // triggers that keep their BIN$ names therefore stop counting as dropped, and a later
        // purge, which goes by the rows of this table, does not reach them.
        Sql forget(db, QStringLiteral("DELETE FROM \"SYS$RECYCLEBIN\" WHERE BASE_OBJECT = ? OR OBJ_ID = ?"));
        forget.bind(1, id).bind(2, id).run();
    });
}

namespace {

// One file of DATAFILE, TEMPFILE or ADD DATAFILE: 'path' [SIZE n] [REUSE] [AUTOEXTEND ...].
struct FileSpec
{
    QString path;
    // Filled by SIZE or RESIZE. It stays 0 when only AUTOEXTEND was parsed, and AlterTablespace
    // relies on that to tell the two apart.
    qint64 bytes = 0;
    bool autoextend = false;
    qint64 next = 0;     // bytes
    qint64 maxBytes = 0; // 0: UNLIMITED when autoextensible
    // Where the file name stands in the statement, kept so that errors found only later, in
    // addFiles, still point at the right file.
    int pos = 0;
};

constexpr qint64 unlimitedFileBytes = 34359721984; // 4194302 blocks of 8 KB

// Expects the word AUTOEXTEND to be consumed already. It touches only the growth fields, so a path
// or size parsed before it survives. ON without MAXSIZE means the same as MAXSIZE UNLIMITED. After
// OFF the other growth fields keep what they had, which does no harm because the code that stores
// them writes 0 when autoextend is false.
void parseAutoextend(Cursor& c, FileSpec& f)
{
    if (c.accept("OFF")) {
        f.autoextend = false;
        return;
    }
    c.expect("ON");
    f.autoextend = true;
    if (c.accept("NEXT"))
        f.next = ParseSize(c);
    if (c.accept("MAXSIZE"))
        f.maxBytes = c.accept("UNLIMITED") ? unlimitedFileBytes : ParseSize(c);
    else
        f.maxBytes = unlimitedFileBytes;
}

// Returns at least one file or throws, so an empty list in CreateTablespace can only mean that the
// clause was not given. The options of a file may come in any order, and a repeated one overrides
// the earlier.
std::vector<FileSpec> parseFiles(Cursor& c)
{
    std::vector<FileSpec> files;
    do {
        FileSpec f;
        f.pos = c.pos();
        if (c.peek().kind != TokenKind::String)
            c.fail(2236, QStringLiteral("invalid file name"));
        f.path = c.take().text;
        // Records that SIZE was written at all, so the check below does not have to read a meaning
        // into a byte count of 0.
        bool sized = false;
        while (true) {
            if (c.accept("SIZE")) {
                f.bytes = ParseSize(c);
                sized = true;
            } else if (c.accept("REUSE")) {
                // No file exists to take over: the size still decides.
            } else if (c.accept("AUTOEXTEND")) {
                parseAutoextend(c, f);
            } else {
                // The first token that is not a file option is left in place: a comma starts the
                // next file, anything else belongs to the caller.
                break;
            }
        }
        // Nothing is on disk to reuse: a file needs its size.
        if (!sized)
            throw OraError(1119, QStringLiteral("error in creating database file '%1'").arg(f.path), f.pos);
        files.push_back(f);
    } while (c.accept(","));
    return files;
}

// Must run inside the caller's InDdl, so that a refused file also undoes the files added before
// it. Each file is inserted before the next one is checked, which means the same path given twice
// in one statement fails on its second mention with ORA-01537.
void addFiles(SampleSession& session, sqlite3* db, const QString& tablespace, bool temporary,
              const std::vector<FileSpec>& files)
{
    for (const FileSpec& f : files) {
        // The search ignores TEMPORARY on purpose: a path may be used once in the whole database,
        // be it for a data file or a temp file.
        Sql used(db, QStringLiteral("SELECT 1 FROM \"SYS$DATAFILE\" WHERE FILE_NAME = ?"));
        used.bind(1, f.path);
        if (used.step())
            throw OraError(1537,
                           QStringLiteral("cannot add file '%1' - file already part of database").arg(f.path),
                           f.pos);
        used.reset();
        // Data files and temp files are numbered separately, each from 1. With data files 1 to 3
        // and no temp files, the next data file gets 4 and the first temp file gets 1. A file is
        // therefore identified by TEMPORARY and FILE_ID together, never by FILE_ID alone.
        Sql next(db, QStringLiteral(
                         "SELECT coalesce(MAX(FILE_ID), 0) + 1 FROM \"SYS$DATAFILE\" WHERE TEMPORARY = ?"));
        next.bind(1, temporary ? 1 : 0);
        next.step();
        const qint64 id = next.integer(0);
        next.reset();
        Sql add(db,
                QStringLiteral(
                    "INSERT INTO \"SYS$DATAFILE\"(TEMPORARY, FILE_ID, FILE_NAME, TABLESPACE_NAME, BYTES, "
                    "AUTOEXTENSIBLE, MAXBYTES, INCREMENT_BY, CREATED) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        add.bind(1, temporary ? 1 : 0).bind(2, id).bind(3, f.path).bind(4, tablespace).bind(5, f.bytes);
        // The growth step is stored in blocks of 8192 bytes: NEXT of 1048576 bytes becomes 128.
        // Without NEXT the division gives 0, which is raised to 1 block. A file that does not grow
        // stores 0 for both limit and step.
        add.bind(6, f.autoextend ? QStringLiteral("YES") : QStringLiteral("NO"))
            .bind(7, f.autoextend ? f.maxBytes : 0)
            .bind(8, f.autoextend ? std::max<qint64>(1, f.next / 8192) : 0)
            .bind(9, Now(session))
            .run();
    }
}

struct TablespaceRow
{
    // Plain catalog text: contents is PERMANENT, TEMPORARY or UNDO, status is ONLINE, OFFLINE or
    // READ ONLY, and bigfile is YES or NO. It is a copy taken at lookup time and does not follow
    // later updates.
    QString contents, status, bigfile;
};

// ORA-00376 for a data file that is offline, alone or with its tablespace: it cannot be read.
void failIfFileOffline(sqlite3* db, qint64 fileId, const QString& fileName, const QString& tablespace)
{
    // The first half asks only whether a row exists, without looking at its STATUS:
    // AlterDatabaseFile inserts a row to take a file offline and deletes it to bring it back. The
    // second half covers a file that has no row of its own but whose tablespace is offline.
    Sql offline(db,
                QStringLiteral("SELECT 1 FROM \"SYS$FILESTATUS\" WHERE TEMPORARY = 0 AND FILE_ID = ?1 "
                               "UNION ALL SELECT 1 FROM \"SYS$TS\" WHERE NAME = ?2 AND STATUS = 'OFFLINE'"));
    offline.bind(1, fileId).bind(2, tablespace);
    if (offline.step())
        throw FileCannotBeRead(fileId, fileName);
}

// Gives nullopt for an unknown name instead of throwing, since CreateTablespace and the rename
// need the name to be absent while the other callers need it present.
std::optional<TablespaceRow> findTablespace(sqlite3* db, const QString& name)
{
    Sql find(db, QStringLiteral("SELECT CONTENTS, STATUS, BIGFILE FROM \"SYS$TS\" WHERE NAME = ?"));
    find.bind(1, name);
    if (!find.step())
        return std::nullopt;
    return TablespaceRow{find.text(0), find.text(1), find.text(2)};
}

EDatabaseError noTablespace(const QString& name, int pos)
{
    return OraError(959, QStringLiteral("tablespace '%1' does not exist").arg(name), pos);
}

void setTablespace(sqlite3* db, const QString& name, const char* column, const QString& value)
{
    // A column name cannot be bound as a parameter, so it is put into the SQL text. The column
    // must therefore come from a literal in this code and never from the user's statement; the
    // value and the tablespace name are bound.
    Sql set(db, QStringLiteral("UPDATE \"SYS$TS\" SET %1 = ? WHERE NAME = ?").arg(QLatin1String(column)));
    set.bind(1, value).bind(2, name).run();
}

// The catalog tables that name a tablespace, with their column.
const std::vector<std::pair<const char*, const char*>>& tablespaceColumns()
{
    // These tables store the tablespace by name, not by id, so a rename has to rewrite each of
    // them. A new catalog column that holds a tablespace name belongs in this list, or its rows
    // would keep the old name after a rename. SYS$USERX appears twice because it has two such
    // columns. SYS$TS is left out, as the rename updates it separately.
    static const std::vector<std::pair<const char*, const char*>> list = {
        {"SYS$TAB", "TABLESPACE_NAME"},      {"SYS$IND", "TABLESPACE_NAME"},
        {"SYS$PART", "TABLESPACE_NAME"},     {"SYS$LOB", "TABLESPACE_NAME"},
        {"SYS$CLUSTER", "TABLESPACE_NAME"},  {"SYS$PARTTAB", "DEF_TABLESPACE_NAME"},
        {"SYS$RECYCLEBIN", "TS_NAME"},       {"SYS$QUOTA", "TABLESPACE_NAME"},
        {"SYS$USERX", "DEFAULT_TABLESPACE"}, {"SYS$USERX", "TEMPORARY_TABLESPACE"},
        {"SYS$RBS", "TABLESPACE_NAME"},      {"SYS$DATAFILE", "TABLESPACE_NAME"}};
    return list;
}

} // namespace

// Starts at the word after CREATE. All clauses are first gathered into local values; the privilege
// check and the catalog writes come only after the whole statement has parsed, so a syntax error
// is reported before a missing privilege and never leaves rows behind.
void CreateTablespace(SampleSession& session, Cursor& c)
{
    QString bigfile = QStringLiteral("NO");
    if (c.accept("BIGFILE"))
        bigfile = QStringLiteral("YES");
    else
        c.accept("SMALLFILE");
    QString contents = QStringLiteral("PERMANENT");
    if (c.accept("TEMPORARY"))
        contents = QStringLiteral("TEMPORARY");
    else if (c.accept("UNDO"))
        contents = QStringLiteral("UNDO");
    c.expect("TABLESPACE");
    const int pos = c.pos();
    const QString name = c.name();
    CheckNameLength(session, name, pos);
    const bool temporary = contents == QLatin1String("TEMPORARY");
    std::vector<FileSpec> files;
    QString logging = QStringLiteral("LOGGING"), status = QStringLiteral("ONLINE"),
            allocation = QStringLiteral("SYSTEM"), segmentSpace = QStringLiteral("AUTO"),
            inMemory = QStringLiteral("DISABLED");
    qint64 blockSize = 8192;
    // Defaults that depend on the kind of tablespace have to be set before the clause loop, so
    // that an explicit EXTENT or SEGMENT SPACE clause can still override them.
    if (temporary) {
        allocation = QStringLiteral("UNIFORM");
        segmentSpace = QStringLiteral("MANUAL");
    }
    if (contents == QLatin1String("UNDO"))
        segmentSpace = QStringLiteral("MANUAL");
    // Clauses are taken in any order, and the last of several that set the same value wins. A
    // second file clause replaces the earlier list rather than adding to it.
    while (!c.atEnd()) {
        // Only the keyword that fits the kind is accepted. DATAFILE on a temporary tablespace
        // matches no branch and ends in the Unimplemented at the bottom of the loop.
        if (c.accept(temporary ? "TEMPFILE" : "DATAFILE")) {
            files = parseFiles(c);
        } else if (c.accept("LOGGING")) {
            logging = QStringLiteral("LOGGING");
        } else if (c.accept("NOLOGGING")) {
            logging = QStringLiteral("NOLOGGING");
        } else if (c.accept("ONLINE")) {
            status = QStringLiteral("ONLINE");
        } else if (c.accept("OFFLINE")) {
            status = QStringLiteral("OFFLINE");
        } else if (c.accept("BLOCKSIZE")) {
            blockSize = ParseSize(c);
        } else if (c.accept("EXTENT")) {
            c.expect("MANAGEMENT");
            if (c.accept("DICTIONARY"))
                throw Unimplemented(QStringLiteral("EXTENT MANAGEMENT DICTIONARY"), c.pos());
            c.expect("LOCAL");
            // LOCAL alone keeps the default allocation. A UNIFORM SIZE is parsed only to get past
            // it, as the catalog row has no column for the extent size.
            if (c.accept("UNIFORM")) {
                allocation = QStringLiteral("UNIFORM");
                if (c.accept("SIZE"))
                    ParseSize(c);
            } else if (c.accept("AUTOALLOCATE")) {
                allocation = QStringLiteral("SYSTEM");
            }
        } else if (c.accept("SEGMENT")) {
            c.expect("SPACE");
            c.expect("MANAGEMENT");
            if (c.accept("MANUAL"))
                segmentSpace = QStringLiteral("MANUAL");
            else {
                c.expect("AUTO");
                segmentSpace = QStringLiteral("AUTO");
            }
        } else if (c.at("DEFAULT") && (c.at("INMEMORY", 1) || (c.at("NO", 1) && c.at("INMEMORY", 2)))) {
            c.take();
            if (!ServerAtLeast(session, "12.1.0.2"))
                c.fail(922, QStringLiteral("missing or invalid option"));
            const bool enable = !c.accept("NO");
            c.expect("INMEMORY");
            if (enable)
                ParseInMemory(c);
            inMemory = enable ? QStringLiteral("ENABLED") : QStringLiteral("DISABLED");
        } else if (c.accept("RETENTION")) {
            // Checked for syntax only; the choice is not stored.
            if (!c.accept("GUARANTEE"))
                c.expect("NOGUARANTEE");
        } else {
            throw Unimplemented(QStringLiteral("CREATE TABLESPACE clause ") + c.peek().text, c.pos());
        }
    }
    if (files.empty())
        throw OraError(2199, QStringLiteral("missing DATAFILE/TEMPFILE clause"), c.pos());
    if (bigfile == QLatin1String("YES") && files.size() > 1)
        throw OraError(32774,
                       QStringLiteral("more than one file was specified for bigfile tablespace %1").arg(name),
                       pos);
    RequireSystemPrivilege(session, {QStringLiteral("CREATE TABLESPACE")}, pos);
    InDdl(session, [&](sqlite3* db) {
        if (findTablespace(db, name))
            throw OraError(1543, QStringLiteral("tablespace '%1' already exists").arg(name), pos);
        // On an empty table MAX is NULL, coalesce gives -1 and the first id is 0; with a highest
        // id of 7 the next is 8.
        Sql next(db, QStringLiteral("SELECT coalesce(MAX(TS_ID), -1) + 1 FROM \"SYS$TS\""));
        next.step();
        const qint64 id = next.integer(0);
        next.reset();
        Sql add(db,
                QStringLiteral("INSERT INTO \"SYS$TS\"(TS_ID, NAME, BLOCK_SIZE, STATUS, CONTENTS, LOGGING, "
                               "ALLOCATION_TYPE, SEGMENT_SPACE_MANAGEMENT, BIGFILE, DEF_INMEMORY) "
                               "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        add.bind(1, id).bind(2, name).bind(3, blockSize).bind(4, status).bind(5, contents).bind(6, logging);
        add.bind(7, allocation).bind(8, segmentSpace).bind(9, bigfile).bind(10, inMemory).run();
        // Shares the transaction of the insert above, so a file name already in use also takes
        // back the new tablespace row.
        addFiles(session, db, name, temporary, files);
    });
}

// Starts at the tablespace name. ADD, RENAME, RESIZE and AUTOEXTEND each do their own catalog work
// and return early; the remaining options come down to one column of SYS$TS and its new value,
// written at the end. The tablespace is looked up before the privilege check, so an unknown name
// gives ORA-00959 to a user without rights too.
void AlterTablespace(SampleSession& session, Cursor& c)
{
    const int pos = c.pos();
    const QString name = c.name();
    const auto ts = findTablespace(session.connection(), name);
    if (!ts)
        throw noTablespace(name, pos);
    const bool temporary = ts->contents == QLatin1String("TEMPORARY");
    RequireSystemPrivilege(session, {QStringLiteral("ALTER TABLESPACE"), QStringLiteral("MANAGE TABLESPACE")},
                           pos);
    if (c.accept("ADD")) {
        if (!c.accept(temporary ? "TEMPFILE" : "DATAFILE"))
            c.fail(temporary ? 3217 : 905,
                   temporary ? QStringLiteral("invalid option for alter of TEMPORARY TABLESPACE")
                             : QStringLiteral("missing keyword"));
        const auto files = parseFiles(c);
        c.expectEnd();
        // Tested after expectEnd, so a malformed statement is reported as such before the bigfile
        // rule applies. Together with the check in CreateTablespace this keeps a bigfile
        // tablespace at one file.
        if (ts->bigfile == QLatin1String("YES"))
            throw OraError(32771, QStringLiteral("cannot add file to bigfile tablespace"), pos);
        return InDdl(session, [&](sqlite3* db) { addFiles(session, db, name, temporary, files); });
    }
    if (c.accept("RENAME")) {
        c.expect("TO");
        const int newPos = c.pos();
        const QString newName = c.name();
        c.expectEnd();
        if (name == QLatin1String("SYSTEM") || name == QLatin1String("SYSAUX"))
            throw OraError(13502, QStringLiteral("Cannot rename SYSAUX tablespace"), pos);
        return InDdl(session, [&](sqlite3* db) {
            // The search also finds the tablespace being renamed, so renaming it to its own name
            // fails here as well.
            if (findTablespace(db, newName))
                throw OraError(2154, QStringLiteral("a tablespace with the name '%1' is found").arg(newName),
                               newPos);
            setTablespace(db, name, "NAME", newName);
            // Runs in the same transaction as the change to SYS$TS. Stopping half-way would leave
            // tables, quotas or users pointing at a name that no longer exists.
            for (const auto& [table, column] : tablespaceColumns()) {
                Sql rename(db, QStringLiteral("UPDATE \"%1\" SET %2 = ?1 WHERE %2 = ?2")
                                   .arg(QLatin1String(table), QLatin1String(column)));
                rename.bind(1, newName).bind(2, name).run();
            }
        });
    }
    // RESIZE is consumed here while AUTOEXTEND is only looked at. That is how the branch below
    // knows which of the two it has.
    if (c.accept("RESIZE") || (c.at("AUTOEXTEND"))) {
        if (ts->bigfile != QLatin1String("YES"))
            throw OraError(
                32773, QStringLiteral("operation not supported for smallfile tablespace %1").arg(name), pos);
        FileSpec f;
        if (c.accept("AUTOEXTEND"))
            parseAutoextend(c, f);
        else
            f.bytes = ParseSize(c);
        c.expectEnd();
        return InDdl(session, [&](sqlite3* db) {
            if (f.bytes > 0) {
                // Reading one row is enough, because only a bigfile tablespace gets this far and
                // it has a single file. Only a resize needs the file to be online; changing the
                // growth settings does not.
                Sql file(db,
                         QStringLiteral("SELECT FILE_ID, FILE_NAME FROM \"SYS$DATAFILE\" WHERE TEMPORARY = 0 "
                                        "AND TABLESPACE_NAME = ?"));
                file.bind(1, name);
                if (file.step())
                    failIfFileOffline(db, file.integer(0), file.text(1), name);
            }
            Sql set(db,
                    f.bytes > 0
                        ? QStringLiteral("UPDATE \"SYS$DATAFILE\" SET BYTES = ?1 WHERE TABLESPACE_NAME = ?4")
                        : QStringLiteral("UPDATE \"SYS$DATAFILE\" SET AUTOEXTENSIBLE = ?2, MAXBYTES = ?3 "
                                         "WHERE TABLESPACE_NAME = ?4"));
            // Both UPDATE texts use numbered parameters up to ?4, so the same four binds suit
            // either one. SQLite counts parameters up to the highest number, which makes it fine
            // to bind one that the chosen text does not mention.
            set.bind(1, f.bytes).bind(2, f.autoextend ? QStringLiteral("YES") : QStringLiteral("NO"));
            set.bind(3, f.autoextend ? f.maxBytes : 0).bind(4, name).run();
        });
    }
    // Filled by the branches below for the single write at the end. An empty column means the
    // statement was valid but changes nothing, as with COALESCE.
    QString column, value;
    if (c.accept("ONLINE")) {
        column = QStringLiteral("STATUS");
        value = QStringLiteral("ONLINE");
    } else if (c.accept("OFFLINE")) {
        // The three ways of going offline are accepted and treated alike.
        if (!c.accept("NORMAL") && !c.accept("TEMPORARY"))
            c.accept("IMMEDIATE");
        if (name == QLatin1String("SYSTEM"))
            throw OraError(
                1541, QStringLiteral("system tablespace cannot be brought offline; shut down if necessary"),
                pos);
        if (temporary)
            throw OraError(3217, QStringLiteral("invalid option for alter of TEMPORARY TABLESPACE"), pos);
        column = QStringLiteral("STATUS");
        value = QStringLiteral("OFFLINE");
    } else if (c.accept("READ")) {
        if (temporary || ts->contents == QLatin1String("UNDO") || name == QLatin1String("SYSTEM"))
            throw OraError(temporary ? 3217 : 1643,
                           temporary ? QStringLiteral("invalid option for alter of TEMPORARY TABLESPACE")
                                     : QStringLiteral("system tablespace can not be made read only"),
                           pos);
        column = QStringLiteral("STATUS");
        if (c.accept("ONLY")) {
            value = QStringLiteral("READ ONLY");
        } else {
            c.expect("WRITE");
            // There is no separate status for writable: READ WRITE is stored as ONLINE, the
            // counterpart of READ ONLY in the same column.
            value = QStringLiteral("ONLINE");
        }
    } else if (c.at("LOGGING") || c.at("NOLOGGING")) {
        // The keyword itself is the value to store, so it is only looked at in the condition and
        // its text is read when it is taken.
        column = QStringLiteral("LOGGING");
        value = c.take().text;
    } else if (c.accept("COALESCE")) {
        column = QString(); // extents are not kept: nothing to merge
    } else if (c.at("DEFAULT") && (c.at("INMEMORY", 1) || (c.at("NO", 1) && c.at("INMEMORY", 2)))) {
        c.take();
        if (!ServerAtLeast(session, "12.1.0.2"))
            c.fail(922, QStringLiteral("missing or invalid option"));
        const bool enable = !c.accept("NO");
        c.expect("INMEMORY");
        if (enable)
            ParseInMemory(c);
        column = QStringLiteral("DEF_INMEMORY");
        value = enable ? QStringLiteral("ENABLED") : QStringLiteral("DISABLED");
    } else {
        throw Unimplemented(QStringLiteral("ALTER TABLESPACE ") + c.peek().text, c.pos());
    }
    c.expectEnd();
    InDdl(session, [&](sqlite3* db) {
        if (!column.isEmpty())
            setTablespace(db, name, column.toLatin1().constData(), value);
    });
}

// Drops what the tablespace holds by building ordinary DROP statements and running them, so
// tables, clusters and indexes go the same way as when a user drops them. Then it purges the
// recycle bin entries and deletes the tablespace's own rows. Everything from the search for
// segments on happens inside one InDdl.
void DropTablespace(SampleSession& session, Cursor& c)
{
    const int pos = c.pos();
    const QString name = c.name();
    bool contents = false;
    if (c.accept("INCLUDING")) {
        c.expect("CONTENTS");
        contents = true;
        // Accepted for syntax only. Files are catalog rows here, and those are deleted whether
        // AND, KEEP or neither was written.
        if (c.accept("AND") || c.accept("KEEP"))
            c.expect("DATAFILES");
        if (c.accept("CASCADE"))
            c.expect("CONSTRAINTS");
    }
    c.expectEnd();
    if (!findTablespace(session.connection(), name))
        throw noTablespace(name, pos);
    RequireSystemPrivilege(session, {QStringLiteral("DROP TABLESPACE")}, pos);
    if (name == QLatin1String("SYSTEM") || name == QLatin1String("SYSAUX"))
        throw OraError(name == QLatin1String("SYSTEM") ? 1550 : 13501,
                       name == QLatin1String("SYSTEM") ? QStringLiteral("cannot drop system tablespace")
                                                       : QStringLiteral("Cannot drop SYSAUX tablespace"),
                       pos);
    // Makes a catalog name safe to parse again as SQL: quoting keeps its case, and an embedded
    // quote is doubled, so a"b becomes "a""b".
    auto quote = [](const QString& n) {
        QString s = n;
        s.replace(QLatin1Char('"'), QLatin1String("\"\""));
        return QLatin1Char('"') + s + QLatin1Char('"');
    };
    // One transaction: a failure part-way leaves the tablespace and its segments as they were.
    InDdl(session, [&](sqlite3* db) {
        // The segments in it: tables (and clusters) and the indexes of tables elsewhere; those
        // of the recycle bin are purged below.
        Sql find(db,
                 QStringLiteral(
                     "SELECT O.OWNER, O.NAME, O.TYPE FROM \"SYS$OBJ\" O WHERE O.SUBNAME IS NULL AND "
                     "O.OBJ_ID NOT IN (SELECT OBJ_ID FROM \"SYS$RECYCLEBIN\") AND ("
                     "O.OBJ_ID IN (SELECT OBJ_ID FROM \"SYS$TAB\" WHERE TABLESPACE_NAME = ?1) OR "
                     "O.OBJ_ID IN (SELECT OBJ_ID FROM \"SYS$IND\" WHERE TABLESPACE_NAME = ?1) OR "
                     "O.OBJ_ID IN (SELECT OBJ_ID FROM \"SYS$CLUSTER\" WHERE TABLESPACE_NAME = ?1) OR "
                     "O.OBJ_ID IN (SELECT BASE_OBJ_ID FROM \"SYS$PART\" WHERE TABLESPACE_NAME = ?1)) "
                     "ORDER BY CASE O.TYPE WHEN 'CLUSTER' THEN 0 WHEN 'TABLE' THEN 1 ELSE 2 END, O.OBJ_ID"));
        // The order matters to the loop below. Clusters come first and take their tables along,
        // tables come next and take their indexes, and what is left are indexes whose table lives
        // elsewhere. Partitions are found through their base object, since rows with a SUBNAME are
        // skipped.
        find.bind(1, name);
        // The list is complete and the query reset before anything is dropped, because SQLite
        // refuses to drop a table while a SELECT is still open on the same connection.
        std::vector<std::tuple<QString, QString, QString>> held;
        while (find.step())
            held.emplace_back(find.text(0), find.text(1), find.text(2));
        find.reset();
        // The search leaves out the recycle bin, so a tablespace that holds nothing but dropped
        // tables counts as empty and can go without INCLUDING CONTENTS.
        if (!held.empty() && !contents)
            throw OraError(1549, QStringLiteral("tablespace not empty, use INCLUDING CONTENTS option"), pos);
        for (const auto& [owner, object, type] : held) {
            if (!FindObject(db, owner, object, {type}))
                continue; // went with its table
            const QString target = quote(owner) + QLatin1Char('.') + quote(object);
            QString sql;
            // PURGE keeps the table from moving to the recycle bin.
            if (type == QLatin1String("TABLE"))
                sql = QStringLiteral("DROP TABLE %1 CASCADE CONSTRAINTS PURGE").arg(target);
            else if (type == QLatin1String("CLUSTER"))
                sql = QStringLiteral("DROP CLUSTER %1 INCLUDING TABLES CASCADE CONSTRAINTS").arg(target);
            else if (type == QLatin1String("INDEX"))
                sql = QStringLiteral("DROP INDEX %1").arg(target);
            // Any other object type gets no statement of its own and is passed over.
            if (sql.isEmpty())
                continue;
            // Gives an error injected for the generated DROP the chance to fire, as it would for a
            // statement typed by the user. The exception leaves through InDdl and undoes the drops
            // made so far.
            FailIfInjected(session, sql);
            ExecuteInterpretedDdl(session, sql);
        }
        // Dropped tables with a segment in the tablespace leave the recycle bin.
        Sql binned(db,
                   QStringLiteral("SELECT DISTINCT BASE_OBJECT FROM \"SYS$RECYCLEBIN\" WHERE TS_NAME = ?"));
        // Several rows can share one BASE_OBJECT, such as a table and its indexes, so DISTINCT
        // purges each table once. One index in this tablespace is enough for the whole dropped
        // table to be purged, even if the table itself was elsewhere.
        binned.bind(1, name);
        std::vector<qint64> tables;
        while (binned.step())
            tables.push_back(binned.integer(0));
        binned.reset();
        for (qint64 table : tables)
            PurgeTable(session, db, table);
        for (const char* sql :
             {"DELETE FROM \"SYS$DATAFILE\" WHERE TABLESPACE_NAME = ?",
              "DELETE FROM \"SYS$QUOTA\" WHERE TABLESPACE_NAME = ?",
              "DELETE FROM \"SYS$RBS\" WHERE TABLESPACE_NAME = ?", "DELETE FROM \"SYS$TS\" WHERE NAME = ?"}) {
            Sql del(db, QString::fromLatin1(sql));
            del.bind(1, name).run();
        }
    });
}

namespace {

// The bytes the segments of a tablespace take in its first file: its header and what
// DBA_SEGMENTS counts for its tables and indexes.
qint64 usedInFirstFile(sqlite3* db, const QString& tablespace)
{
    // Integer arithmetic in SQL: 1048576 bytes for the header plus 65536 for each extent. A table
    // of 1000 rows of 100 bytes gives (100000 + 65535) / 65536 = 2 extents; with one index that
    // makes 1048576 + 3 * 65536 = 1245184. A table without statistics counts as one extent, each
    // index as one, and tables listed in SYS$TEMPTAB are left out.
    Sql used(
        db,
        QStringLiteral(
            "SELECT 1048576 + 65536 * (coalesce((SELECT SUM(max(1, (coalesce(T.NUM_ROWS, 0) * "
            "coalesce(T.AVG_ROW_LEN, 0) + 65535) / 65536)) FROM \"SYS$TAB\" T WHERE T.TABLESPACE_NAME = ?1 "
            "AND NOT EXISTS (SELECT 1 FROM \"SYS$TEMPTAB\" G WHERE G.OBJ_ID = T.OBJ_ID)), 0) + "
            "(SELECT COUNT(*) FROM \"SYS$IND\" I WHERE I.TABLESPACE_NAME = ?1))"));
    used.bind(1, tablespace);
    return used.step() ? used.integer(0) : 0;
}

} // namespace

// Handles RESIZE, AUTOEXTEND, ONLINE and OFFLINE for one or more files. The action is parsed once
// and then applied to each file inside one InDdl, so an unknown file at the end of the list undoes
// the changes to those before it.
void AlterDatabaseFile(SampleSession& session, Cursor& c)
{
    const int pos = c.pos();
    // The database name is optional, so it is read only when neither file keyword comes next. It
    // is not compared with anything.
    if (!c.at("DATAFILE") && !c.at("TEMPFILE"))
        c.name(); // the database's name
    const bool temporary = c.accept("TEMPFILE");
    if (!temporary)
        c.expect("DATAFILE");
    // Files by name or by number.
    std::vector<std::pair<Token, int>> files;
    do {
        const int at = c.pos();
        if (c.peek().kind != TokenKind::String && c.peek().kind != TokenKind::Number)
            c.fail(2236, QStringLiteral("invalid file name"));
        files.emplace_back(c.take(), at);
    } while (c.accept(","));
    enum class Action { Resize, Autoextend, Online, Offline };
    Action action = Action::Online;
    FileSpec sizing;
    if (c.accept("RESIZE")) {
        action = Action::Resize;
        sizing.bytes = ParseSize(c);
    } else if (c.accept("AUTOEXTEND")) {
        action = Action::Autoextend;
        parseAutoextend(c, sizing);
    } else if (c.accept("ONLINE")) {
        action = Action::Online;
    } else if (c.accept("OFFLINE")) {
        action = Action::Offline;
        // A data file may go offline only with FOR DROP, whereas a temp file needs no such
        // addition. After this check both take the same path.
        if (c.accept("FOR"))
            c.expect("DROP");
        else if (!temporary)
            // No archived redo to recover the file from.
            throw OraError(1145, QStringLiteral("offline immediate disallowed unless media recovery enabled"),
                           pos);
    } else {
        throw Unimplemented(QStringLiteral("ALTER DATABASE %1 ")
                                    .arg(temporary ? QLatin1String("TEMPFILE") : QLatin1String("DATAFILE")) +
                                c.peek().text,
                            c.pos());
    }
    c.expectEnd();
    RequireSystemPrivilege(session, {QStringLiteral("ALTER DATABASE")}, pos);
    InDdl(session, [&](sqlite3* db) {
        for (const auto& [file, at] : files) {
            // The inner MIN finds the lowest file number of the same kind in the same tablespace,
            // which tells whether this is the tablespace's first file. The column compared depends
            // on whether the user gave a quoted name or a number.
            Sql find(db, QStringLiteral(
                             "SELECT FILE_ID, TABLESPACE_NAME, (SELECT MIN(FILE_ID) FROM \"SYS$DATAFILE\" G "
                             "WHERE G.TEMPORARY = F.TEMPORARY AND G.TABLESPACE_NAME = F.TABLESPACE_NAME), "
                             "FILE_NAME FROM \"SYS$DATAFILE\" F WHERE TEMPORARY = ? AND %1 = ?")
                             .arg(file.kind == TokenKind::String ? QLatin1String("FILE_NAME")
                                                                 : QLatin1String("FILE_ID")));
            find.bind(1, temporary ? 1 : 0);
            // The type of the bound value follows the token. A number that is not whole converts
            // to 0, and since addFiles numbers files from 1 it ends in ORA-01516 below.
            if (file.kind == TokenKind::String)
                find.bind(2, file.text);
            else
                find.bind(2, file.text.toLongLong());
            if (!find.step())
                throw OraError(1516,
                               QStringLiteral("nonexistent log file, data file, or temporary file \"%1\"")
                                   .arg(file.text),
                               at);
            const qint64 id = find.integer(0);
            const QString tablespace = find.text(1);
            const bool first = find.integer(2) == id;
            const QString fileName = find.text(3);
            // Ends the read before the switch writes to the table it was reading.
            find.reset();
            switch (action) {
            case Action::Resize: {
                if (!temporary)
                    failIfFileOffline(db, id, fileName, tablespace);
                // All used space is charged to the first data file, so only that one has a lower
                // limit. If usedInFirstFile gives 1245184, a request for 1048576 bytes fails while
                // 2097152 is accepted. Other data files and temp files can shrink to any size.
                if (!temporary && first && sizing.bytes < usedInFirstFile(db, tablespace))
                    throw OraError(
                        3297, QStringLiteral("file contains used data beyond requested RESIZE value"), pos);
                Sql set(db, QStringLiteral(
                                "UPDATE \"SYS$DATAFILE\" SET BYTES = ? WHERE TEMPORARY = ? AND FILE_ID = ?"));
                set.bind(1, sizing.bytes).bind(2, temporary ? 1 : 0).bind(3, id).run();
                break;
            }
            case Action::Autoextend: {
                // Stores the growth step by the same rule as addFiles: blocks of 8192 bytes, at
                // least 1 when the file grows and 0 when it does not.
                Sql set(db, QStringLiteral("UPDATE \"SYS$DATAFILE\" SET AUTOEXTENSIBLE = ?, MAXBYTES = ?, "
                                           "INCREMENT_BY = ? WHERE TEMPORARY = ? AND FILE_ID = ?"));
                set.bind(1, sizing.autoextend ? QStringLiteral("YES") : QStringLiteral("NO"))
                    .bind(2, sizing.autoextend ? sizing.maxBytes : 0)
                    .bind(3, sizing.autoextend ? std::max<qint64>(1, sizing.next / 8192) : 0)
                    .bind(4, temporary ? 1 : 0)
                    .bind(5, id)
                    .run();
                break;
            }
            case Action::Online: {
                // Being online is the absence of a row, so deleting nothing is fine and ONLINE on
                // a file that is already online succeeds.
                Sql set(db,
                        QStringLiteral("DELETE FROM \"SYS$FILESTATUS\" WHERE TEMPORARY = ? AND FILE_ID = ?"));
                set.bind(1, temporary ? 1 : 0).bind(2, id).run();
                break;
            }
            case Action::Offline: {
                // Applies to each file of SYSTEM, even with FOR DROP.
                if (tablespace == QLatin1String("SYSTEM"))
                    throw OraError(
                        1541,
                        QStringLiteral("system tablespace cannot be brought offline; shut down if necessary"),
                        pos);
                Sql set(db, QStringLiteral(
                                "INSERT OR REPLACE INTO \"SYS$FILESTATUS\"(TEMPORARY, FILE_ID, STATUS) "
                                "VALUES(?, ?, 'OFFLINE')"));
                set.bind(1, temporary ? 1 : 0).bind(2, id).run();
                break;
            }
            }
        }
    });
}

void FailIfInjected(SampleSession& session, const QString& sql)
{
    // Does nothing unless an error is set up for this statement text. One without a text of its
    // own gets a general message, so the user never sees an empty error.
    if (auto injected = session.database().takeInjectedError(sql))
        throw OraError(injected->code, injected->text.isEmpty()
                                           ? QStringLiteral("error injected by the sample database")
                                           : injected->text);
}

namespace {

void requireManualUndo(SampleSession& session)
{
    // Any setting other than MANUAL, in whatever case, refuses the operation. Create, alter and
    // drop call this after the syntax and privilege checks, so those errors are reported first.
    if (session.database().knobs().undoManagement.compare(QLatin1String("MANUAL"), Qt::CaseInsensitive) != 0)
        throw OraError(30019, QStringLiteral("Illegal rollback Segment operation in Automatic Undo mode"));
}

// Also serves as the existence test: nullopt means there is no such segment, which is an error for
// ALTER and DROP but what CREATE needs.
std::optional<QString> rollbackSegmentStatus(sqlite3* db, const QString& name)
{
    Sql find(db, QStringLiteral("SELECT STATUS FROM \"SYS$RBS\" WHERE SEGMENT_NAME = ?"));
    find.bind(1, name);
    if (!find.step())
        return std::nullopt;
    return find.text(0);
}

EDatabaseError noRollbackSegment(const QString& name, int pos)
{
    return OraError(1534, QStringLiteral("rollback segment '%1' doesn't exist").arg(name), pos);
}

// STORAGE (...) of a rollback segment: its extents as the catalog keeps them.
void storeRollbackStorage(sqlite3* db, const QString& name, const TablePhysical& p)
{
    // The column names come from this fixed list, which is why they can be put into the SQL text
    // below.
    const std::pair<const char*, std::optional<qint64>> values[] = {{"INITIAL_EXTENT", p.initialExtent},
                                                                    {"NEXT_EXTENT", p.nextExtent},
                                                                    {"MIN_EXTENTS", p.minExtents},
                                                                    {"MAX_EXTENTS", p.maxExtents},
                                                                    {"PCT_INCREASE", p.pctIncrease}};
    for (const auto& [column, value] : values) {
        // A value that was not given leaves its column alone, so ALTER ... STORAGE with only NEXT
        // does not reset the other settings.
        if (!value)
            continue;
        Sql set(db, QStringLiteral("UPDATE \"SYS$RBS\" SET %1 = ? WHERE SEGMENT_NAME = ?")
                        .arg(QLatin1String(column)));
        set.bind(1, *value).bind(2, name).run();
    }
    // The optimal size has its own table and three cases: not given leaves the stored row as it
    // is, a value above 0 is stored, and any other value is stored as NULL.
    if (p.optimal) {
        Sql set(db,
                QStringLiteral("INSERT OR REPLACE INTO \"SYS$RBSOPT\"(SEGMENT_NAME, OPTSIZE) VALUES(?, ?)"));
        set.bind(1, name);
        if (*p.optimal > 0)
            set.bind(2, *p.optimal);
        else
            set.bindNull(2);
        set.run();
    }
}

} // namespace

// Starts at the word ROLLBACK. Whether the segment is public was settled by the caller and only
// decides if the owner is recorded as PUBLIC or SYS.
void CreateRollbackSegment(SampleSession& session, Cursor& c, bool isPublic)
{
    c.expect("ROLLBACK");
    c.expect("SEGMENT");
    const int pos = c.pos();
    const QString name = c.name();
    CheckNameLength(session, name, pos);
    QString tablespace = QStringLiteral("SYSTEM");
    TablePhysical storage;
    while (!c.atEnd()) {
        if (c.accept("TABLESPACE"))
            tablespace = c.name();
        else if (c.accept("STORAGE"))
            ParseStorageClause(c, storage);
        else
            c.fail(922, QStringLiteral("missing or invalid option"));
    }
    RequireSystemPrivilege(session, {QStringLiteral("CREATE ROLLBACK SEGMENT")}, pos);
    requireManualUndo(session);
    InDdl(session, [&](sqlite3* db) {
        const auto ts = findTablespace(db, tablespace);
        if (!ts)
            throw noTablespace(tablespace, pos);
        // Refuses temporary tablespaces as well as undo ones, with the same error.
        if (ts->contents != QLatin1String("PERMANENT"))
            throw OraError(30022, QStringLiteral("Cannot create segments in undo tablespace"), pos);
        if (rollbackSegmentStatus(db, name))
            throw OraError(1535, QStringLiteral("rollback segment '%1' already exists").arg(name), pos);
        Sql next(db,
                 QStringLiteral("SELECT coalesce(MAX(SEGMENT_ID), 0) + 1, coalesce(MAX(BLOCK_ID), 128) + 16, "
                                "(SELECT MIN(FILE_ID) FROM \"SYS$DATAFILE\" WHERE TEMPORARY = 0 AND "
                                "TABLESPACE_NAME = ?) FROM \"SYS$RBS\""));
        // The query has aggregates and no GROUP BY, so it yields one row even when SYS$RBS is
        // empty. The first segment then gets id 1 and block 128 + 16 = 144, the next id 2 and
        // block 160. The file is the tablespace's first data file, or 1 if it has none.
        next.bind(1, tablespace);
        next.step();
        const qint64 id = next.integer(0), block = next.integer(1),
                     file = next.isNull(2) ? 1 : next.integer(2);
        next.reset();
        // A new rollback segment is offline until brought online.
        Sql add(db, QStringLiteral(
                        "INSERT INTO \"SYS$RBS\"(SEGMENT_NAME, OWNER, TABLESPACE_NAME, SEGMENT_ID, FILE_ID, "
                        "BLOCK_ID, STATUS) VALUES(?, ?, ?, ?, ?, ?, 'OFFLINE')"));
        add.bind(1, name)
            .bind(2, isPublic ? QStringLiteral("PUBLIC") : QStringLiteral("SYS"))
            .bind(3, tablespace);
        add.bind(4, id).bind(5, file).bind(6, block).run();
        // Has to follow the insert: the extent settings are written with UPDATE, which would
        // change nothing if the row were not there yet.
        storeRollbackStorage(db, name, storage);
    });
}

// Starts at the word SEGMENT. One action is parsed per statement, and the write step runs for all
// of them: an empty status and storage values that were not given simply write nothing, which is
// also how SHRINK passes through without effect.
void AlterRollbackSegment(SampleSession& session, Cursor& c)
{
    c.expect("SEGMENT");
    const int pos = c.pos();
    const QString name = c.name();
    QString status;
    TablePhysical storage;
    if (c.accept("ONLINE")) {
        status = QStringLiteral("ONLINE");
    } else if (c.accept("OFFLINE")) {
        status = QStringLiteral("OFFLINE");
    } else if (c.accept("STORAGE")) {
        ParseStorageClause(c, storage);
    } else {
        c.expect("SHRINK");
        // Extents are not kept: a shrink leaves the segment as it is.
        if (c.accept("TO"))
            ParseSize(c);
    }
    c.expectEnd();
    RequireSystemPrivilege(session, {QStringLiteral("ALTER ROLLBACK SEGMENT")}, pos);
    requireManualUndo(session);
    InDdl(session, [&](sqlite3* db) {
        if (!rollbackSegmentStatus(db, name))
            throw noRollbackSegment(name, pos);
        // Bringing SYSTEM online or changing its storage remains possible; only OFFLINE is
        // refused.
        if (name == QLatin1String("SYSTEM") && status == QLatin1String("OFFLINE"))
            throw OraError(
                1541, QStringLiteral("system tablespace cannot be brought offline; shut down if necessary"),
                pos);
        if (!status.isEmpty()) {
            Sql set(db, QStringLiteral("UPDATE \"SYS$RBS\" SET STATUS = ? WHERE SEGMENT_NAME = ?"));
            set.bind(1, status).bind(2, name).run();
        }
        storeRollbackStorage(db, name, storage);
    });
}

void DropRollbackSegment(SampleSession& session, Cursor& c)
{
    c.expect("SEGMENT");
    const int pos = c.pos();
    const QString name = c.name();
    c.expectEnd();
    RequireSystemPrivilege(session, {QStringLiteral("DROP ROLLBACK SEGMENT")}, pos);
    requireManualUndo(session);
    InDdl(session, [&](sqlite3* db) {
        const auto status = rollbackSegmentStatus(db, name);
        if (!status)
            throw noRollbackSegment(name, pos);
        // Only an offline segment can be dropped. A new segment starts offline and can be dropped
        // at once, but one brought online must first be altered to OFFLINE.
        if (*status != QLatin1String("OFFLINE"))
            throw OraError(1545, QStringLiteral("rollback segment '%1' specified not available").arg(name),
                           pos);
        Sql del(db, QStringLiteral("DELETE FROM \"SYS$RBS\" WHERE SEGMENT_NAME = ?"));
        del.bind(1, name).run();
        // The optimal size is kept by segment name in a table of its own. If its row stayed
        // behind, a later segment created under the same name would take over the old value.
        Sql opt(db, QStringLiteral("DELETE FROM \"SYS$RBSOPT\" WHERE SEGMENT_NAME = ?"));
        opt.bind(1, name).run();
    });
}

namespace {

// The limit a table's owner has on the table's permanent tablespace: -1 none to keep
// (UNLIMITED, the UNLIMITED TABLESPACE privilege), else the bytes (0 without a quota). Cached
// per catalog state, as most inserts go to tables without a limit.
struct QuotaLimit
{
    qint64 maxBytes = -1;
    // The owner is filled in each time, the tablespace only when a limit applies. Read the
    // tablespace only after checking that maxBytes is not negative.
    QString owner, tablespace;
};

// Looks up the limit by object id, first in a cache shared by all sessions and then in the
// catalog. The mutex is held for the cache alone and not during the query, so a slow lookup does
// not block other threads. Two threads may then work out the same entry, and the second insert
// just replaces the first.
QuotaLimit quotaLimit(SampleSession& session, const TableDef& table)
{
    static QMutex mutex;
    static QHash<qint64, QuotaLimit> cache;
    static quint64 cachedEpoch = 0;
    // Object ids are unique only within one database, so the cache serves one database at a time.
    // The URI is compared as well as the address, because a new database object can be given the
    // address of one that was destroyed.
    static const void* cachedDatabase = nullptr;
    static QString cachedUri;
    SampleDatabase& database = session.database();
    const quint64 epoch = database.catalogEpoch();
    const qint64 key = table.objectId;
    {
        QMutexLocker lock(&mutex);
        if (cachedEpoch != epoch || cachedDatabase != &database || cachedUri != database.uri()) {
            cache.clear();
            cachedEpoch = epoch;
            cachedDatabase = &database;
            cachedUri = database.uri();
        }
        const auto it = cache.constFind(key);
        if (it != cache.constEnd())
            return it.value();
    }
    // Starts out as unlimited and stays so unless the query proves a limit. No row comes back for
    // SYS, for a table whose tablespace is not permanent, or for one without a matching
    // tablespace.
    QuotaLimit limit;
    limit.owner = table.owner;
    Sql find(
        session.connection(),
        QStringLiteral("WITH RECURSIVE R(NAME) AS (SELECT ?1 UNION SELECT 'PUBLIC' UNION "
                       "SELECT GRANTED_ROLE FROM \"SYS$ROLEPRIV\" JOIN R ON GRANTEE = R.NAME) "
                       "SELECT T.TABLESPACE_NAME, Q.MAX_BYTES, "
                       "(SELECT COUNT(*) FROM \"SYS$SYSPRIV\" WHERE PRIVILEGE = 'UNLIMITED TABLESPACE' AND "
                       "GRANTEE IN (SELECT NAME FROM R)) + (SELECT COUNT(*) FROM R WHERE NAME = 'DBA') "
                       "FROM \"SYS$TAB\" T JOIN \"SYS$TS\" S ON S.NAME = T.TABLESPACE_NAME AND "
                       "S.CONTENTS = 'PERMANENT' LEFT JOIN \"SYS$QUOTA\" Q ON Q.USERNAME = ?1 AND "
                       "Q.TABLESPACE_NAME = T.TABLESPACE_NAME WHERE T.OBJ_ID = ?2 AND ?1 <> 'SYS'"));
    // R gathers the owner, PUBLIC and all roles granted to them, directly or through other roles.
    // UNION drops names already seen, which also ends the recursion if roles were granted in a
    // circle. The third column counts UNLIMITED TABLESPACE grants to any of these plus the DBA
    // role, so only a count of 0 leaves the quota in force.
    find.bind(1, table.owner).bind(2, table.objectId);
    if (find.step() && find.integer(2) == 0) {
        limit.tablespace = find.text(0);
        // No quota row means 0 bytes, which CheckQuota treats as no right to the tablespace. A
        // negative stored value passes through and reads as no limit.
        limit.maxBytes = find.isNull(1) ? 0 : find.integer(1);
    }
    find.reset();
    QMutexLocker lock(&mutex);
    cache.insert(key, limit);
    return limit;
}

} // namespace

namespace {

// A segment's bytes as its rows fill 64 KB extents (a row without statistics counts 100 bytes).
qint64 segmentBytes(qint64 rows, qint64 rowLength)
{
    // Rounds up to whole extents, with at least one even for an empty table. 1000 rows without a
    // known length count 100000 bytes, which is 2 extents or 131072 bytes.
    constexpr qint64 extent = 65536;
    const qint64 bytes = rows * (rowLength > 0 ? rowLength : 100);
    return std::max<qint64>(1, (bytes + extent - 1) / extent) * extent;
}

} // namespace

} // namespace sample::ddl

namespace sample {

using ddl::Sql;

// Tells cheaply whether a statement needs CheckQuota at all. The answer is kept in the translation
// and reused until the catalog epoch changes, so running the same statement again does not even
// take the cache's mutex. The translation must have a target, as it is dereferenced without a
// check.
bool HasQuotaLimit(SampleSession& session, const Translation& translation)
{
    const quint64 epoch = session.database().catalogEpoch();
    if (translation.quotaEpoch != epoch) {
        translation.quotaLimited = ddl::quotaLimit(session, *translation.target).maxBytes >= 0;
        translation.quotaEpoch = epoch;
    }
    return translation.quotaLimited;
}

// Measures what the tables hold at the moment of the call, so the new rows must already be in
// place for them to be counted. The error is returned and not thrown, which leaves it to the
// caller to undo the rows and raise it.
std::optional<EDatabaseError> CheckQuota(SampleSession& session, const TableDef& table)
{
    const ddl::QuotaLimit limit = ddl::quotaLimit(session, table);
    if (limit.maxBytes < 0)
        return std::nullopt;
    if (limit.maxBytes == 0) {
        // The segment is made with the first row; a statement that leaves none needs none.
        Sql any(session.connection(),
                QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(SqliteQuote(table.sqliteName)));
        // Without any quota a single row in the table is too many, so it is enough to know whether
        // one exists. An INSERT ... SELECT that found nothing passes.
        if (!any.step())
            return std::nullopt;
        return OraError(1950, QStringLiteral("no privileges on tablespace '%1'").arg(limit.tablespace));
    }
    // The owner's tables in the tablespace, each as its rows fill 64 KB extents.
    Sql tables(
        session.connection(),
        QStringLiteral("SELECT T.OBJ_ID, coalesce(T.AVG_ROW_LEN, 0) FROM \"SYS$TAB\" T JOIN \"SYS$OBJ\" O "
                       "ON O.OBJ_ID = T.OBJ_ID WHERE O.OWNER = ? AND T.TABLESPACE_NAME = ? AND "
                       "O.TYPE = 'TABLE' AND O.SUBNAME IS NULL"));
    // The quota covers all the owner's tables in this tablespace, not just the one written to.
    // Rows with a SUBNAME are skipped, so a partitioned table is not counted again for its
    // partitions.
    tables.bind(1, limit.owner).bind(2, limit.tablespace);
    std::vector<std::pair<qint64, qint64>> segments;
    while (tables.step())
        segments.emplace_back(tables.integer(0), tables.integer(1));
    tables.reset();
    qint64 used = 0;
    for (const auto& [id, rowLength] : segments) {
        // The rows of a table are stored in an SQLite table named O and the object id, so id 57 is
        // read from "O57". Rows are counted afresh and not taken from NUM_ROWS, which only
        // reflects the last statistics; the row length does come from the statistics.
        Sql count(session.connection(), QStringLiteral("SELECT COUNT(*) FROM \"O%1\"").arg(id));
        const qint64 rows = count.step() ? count.integer(0) : 0;
        used += ddl::segmentBytes(rows, rowLength);
    }
    // Filling the quota exactly is allowed. With a limit of 131072 bytes, one table of 1000 rows
    // at 100 bytes uses 2 extents and just fits; at 1311 rows it needs 131100 bytes, so 3 extents
    // or 196608 bytes, and ORA-01536 is returned.
    if (used > limit.maxBytes)
        return OraError(1536,
                        QStringLiteral("space quota exceeded for tablespace '%1'").arg(limit.tablespace));
    return std::nullopt;
}

} // namespace sample
