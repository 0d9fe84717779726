#pragma once

// The statements of the TABLESPACE editor: CREATE from the editor's settings and data file
// grid, one ALTER per change against the settings as loaded, the offline-and-drop before a
// re-create, and the DROP of a segment listed on the contents page.

#include <QList>
#include <QString>
#include <QStringList>

// One row of the data file grid, as typed: sizes in MB, the maximum possibly "UNLIMITED".
struct TqzTablespaceFile
{
    QString Name;
    QString Size;
    bool AutoExtend = false;
    QString Increment;
    QString Maximum;

    bool operator==(const TqzTablespaceFile&) const = default;
};

// A number with the text of its unit box ("TB", "GB", "MB", "KB", "B" or none).
struct TqzSizeText
{
    QString Text;
    QString Unit;

    bool operator==(const TqzSizeText&) const = default;
};

enum TqzTablespaceType { ttNone = -1, ttPermanent = 0, ttTemporary = 1, ttUndo = 2 };

// The editor's controls at one moment.
struct TqzTablespaceDef
{
    QString Name; // as the dictionary holds it; the builders quote it
    int Type = ttNone;
    bool Online = true;
    bool Logging = true;
    bool ReadOnly = false;
    TqzSizeText Init;
    TqzSizeText Next;
    QString PctIncrease;
    QString MinExtents;
    QString MaxExtents;
    TqzSizeText Minimum;
    TqzSizeText BlockSize;      // unit "GB", "MB" or "KB"
    int ExtentManagement = -1;  // 0 dictionary, 1 local, -1 no choice
    TqzSizeText LocalSize;      // uniform extent size; empty: automatic (or the server's default)
    int SegmentManagement = -1; // 0 AUTO, 1 MANUAL, -1 no choice
    // The grid's data rows in grid order, the empty row for a new file included.
    QList<TqzTablespaceFile> Files;

    bool operator==(const TqzTablespaceDef&) const = default;
};

// Where the statements go and what the database is.
struct TqzTablespaceTarget
{
    int DBVer = 0;
    bool Rds = false;     // the database names the files itself
    bool Script = false;  // script output rather than the editor's own page
    bool Storage = true;  // script option: default storage and minimum extent
    bool CacheLog = true; // script option: LOGGING / NOLOGGING
};

// CREATE [TEMPORARY | UNDO] TABLESPACE with its files and clauses, the In-Memory clauses
// (permanent only) before the closing "/".
QStringList TablespaceCreateLines(const TqzTablespaceDef& def, const TqzTablespaceTarget& target,
                                  const QStringList& inMemory = {});
// One statement, each closed by "/", per change from `saved` (the settings as loaded, whose
// file list ends with the empty row for a new file unless the database names the files).
// ONLINE comes first, then new files, the other settings and the changes of existing files;
// OFFLINE comes last: the files of an offline tablespace cannot be changed.
QStringList TablespaceAlterLines(const TqzTablespaceDef& now, const TqzTablespaceDef& saved,
                                 const TqzTablespaceTarget& target);
// ALTER TABLESPACE … ONLINE or OFFLINE.
QString TablespaceStatusStatement(const QString& name, bool online);
// Takes the tablespace offline and drops it, before it is created again.
QStringList TablespaceDropLines(const QString& name);
// The delete action's statement: CASCADE CONSTRAINTS only follows INCLUDING CONTENTS.
QString TablespaceDeleteStatement(const QString& name, bool includingContents, bool cascade);

// The nine cells of a file grid row from a file query row (file name, free KB, size KB,
// status, increment KB, maximum KB by the extension record, maximum KB by MAXBLOCKS,
// autoextensible), the block size in KB as the editor shows it deciding UNLIMITED.
QStringList TablespaceFileCells(const QStringList& values, double blockKB);

// The options of the contents page's drop.
struct TqzSegmentDropOptions
{
    bool IncludingTables = false;
    bool CascadeConstraints = false;
    bool Purge = false;
};
// The DROP of a listed segment by its object type code; empty for a type that is not dropped
// from the list.
QString SegmentDropStatement(int objectType, const QString& owner, const QString& name,
                             const TqzSegmentDropOptions& options);
// A drop error that says the object is already gone (or never was one): the item leaves the
// list.
bool IsGoneObjectError(const QString& message);
