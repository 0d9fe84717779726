#pragma once

// The table editor's statements, built from the text of its controls: whether a change needs
// the table created again, the CREATE script, the ALTER script of the changes and the DROP.
// Pure text, one clause a line, each statement followed by a line "/".

#include "editors/table/tableloader.h"
#include "editors/table/tablemodel.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The column field of CREATE: blanks up to a display width of 31 (two columns for a
// double-width character), then one blank more when the name fills the field.
QString PadCreateColumn(const QString& quotedName);
// The column field of ADD and MODIFY: the same counting one column a character.
QString PadAlterColumn(const QString& quotedName);

// Whether the column grid's change needs a re-create. `rows` are the grid's data rows
// without the empty last one; `loaded` the columns as loaded (their rows in the snapshot);
// `gridChanged` whether the grid differs from its snapshot at all. A single new column at
// the end can be added; a second new column, one inserted above existing ones, a moved or
// deleted column, or a rename before 9.2 cannot.
bool TableColumnsNeedCreate(const QList<TTableColumnRow>& rows, const QList<QStringList>& loaded,
                            bool gridChanged, int dbVer);

struct TTableCreateInput
{
    QString createName; // the table as CREATE and COMMENT name it: schema prefix and quoted name
    QString objectType; // an object table's type, prefix and quoted name; empty for a relational table
    bool temporary = false;
    bool indexOrganized = false;
    int dbVer = 0;
    QString comment;
    QList<TTableColumnRow> columns;     // rows without a name are left out
    QList<TTableConstNode> constraints; // the primary key first
    bool keyStorage = false;            // keys with USING INDEX and their index storage
    // The index storage lines of a key, by constraint name.
    std::function<QStringList(const QString& constraint)> keyStorageLines;
    bool copyMode = false; // only the primary key (copyIndex) or no constraint at all
    bool copyIndex = false;
    bool physicalClauses = false; // the LOB and nested-table clauses below are written
    QList<TTableLobStorage> lobs;
    QList<TTableNested> nested;
    QStringList inMemoryLines; // In-Memory clauses of a CREATE
    QStringList storageLines;  // storage, temporary, cluster and partition clauses
};

QStringList TableCreateLines(const TTableCreateInput& in);

struct TTableAlterInput
{
    QString schema; // as typed: ALTER names the table by QuoteIdentifier of each
    QString name;
    QString createName; // the table as COMMENT names it
    int dbVer = 0;
    int dbVerEx = 0;
    QList<TTableColumnRow> columns;  // the grid's rows; rows without a name are left out
    QList<QStringList> loaded;       // the loaded columns' rows, by loaded position less 1
    QStringList storageClauses;      // changed storage clauses of the main ALTER
    int compressChanged = -1;        // -1 unchanged, 0 turned off, 1 turned on
    QStringList partitionStatements; // the storage frame's partition statements
    bool commentChanged = false;
    QString comment;
    QStringList inMemoryStatements;
};

QStringList TableAlterLines(const TTableAlterInput& in);

// DROP TABLE schema.name, with CASCADE CONSTRAINTS and PURGE as asked.
QStringList TableDropLines(const QString& schema, const QString& name, bool cascade, bool purge);
