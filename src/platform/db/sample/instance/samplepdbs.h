#pragma once

// The pluggable databases of a container database: the seed and two PDBs the container knob
// starts with, changed by CREATE, ALTER and DROP PLUGGABLE DATABASE (kept in SYS$CONFIG under
// "PDB:<name>"), and the session's current container (ALTER SESSION SET CONTAINER).

#include <QString>
#include <QVariant>

#include <vector>

struct sqlite3;

namespace sample {

class SampleSession;
struct Knobs;

namespace instance {

struct Pdb
{
    QString name;
    int conId = 0;
    qint64 uid = 0;
    QString openMode = QStringLiteral("MOUNTED"); // MOUNTED, READ WRITE, READ ONLY, MIGRATE
    bool restricted = false;
    QString status = QStringLiteral("NEW"); // NEW, NORMAL, UNPLUGGED
    qint64 createScn = 0;
    QString openTime; // canonical date, empty while mounted
    QString logging = QStringLiteral("LOGGING");
    bool forceLogging = false;
    bool forceNologging = false;
    bool proxy = false;
    int snapshotParent = 0;
};

// Every PDB of the database file in CON_ID order (none outside a container database).
std::vector<Pdb> ReadPdbs(sqlite3* db, const Knobs& knobs);

// CREATE / ALTER / DROP PLUGGABLE DATABASE.
bool IsPluggableDdl(const QString& sql);
void ExecutePluggableDdl(SampleSession& session, const QString& sql);

// The container a session is in as the knob stands now: 0 outside a container database, 1
// the root, else the PDB's CON_ID (ALTER SESSION SET CONTAINER moves sessions of the root).
int CurrentContainer(const Knobs& knobs, int sessionContainer);

// ALTER SESSION SET CONTAINER: the container's id and name (ORA-65011 and others).
std::pair<int, QString> ContainerFor(SampleSession& session, const QString& name);

namespace views {
inline constexpr const char* pdbs =
    "CON_ID N, DBID N, CON_UID N, GUID V32, NAME V128, OPEN_MODE V10, RESTRICTED V3, OPEN_TIME D,"
    "CREATE_SCN N, TOTAL_SIZE N, BLOCK_SIZE N, RECOVERY_STATUS V8, SNAPSHOT_PARENT_CON_ID N,"
    "STATUS V10, LOGGING V9, FORCE_LOGGING V39, FORCE_NOLOGGING V3, IS_PROXY_PDB V3";
}

// The rows of V$PDBS and DBA_PDBS as the session sees them: every PDB from the root, only
// its own from inside a PDB.
std::vector<std::vector<QVariant>> PdbRows(SampleSession& session);

namespace views {
inline constexpr const char* pdbFiles =
    "CON_ID N, FILE# N, NAME V513, TABLESPACE_NAME V30, TS# N, TEMPORARY N,"
    "BYTES N, BLOCK_SIZE N, CREATION_TIME D";
}

// The data files and temp files of the PDBs, which the root's file views list beside its
// own: none from inside a PDB or outside a container database.
std::vector<std::vector<QVariant>> PdbFileRows(SampleSession& session);

} // namespace instance
} // namespace sample
