#pragma once

// The rows and indexes a table's script output appends to its CREATE script: the rows as
// INSERT statements (tableinsert.h) into the script itself or into data files, and the
// scripts of the table's indexes, written by the index editor through the object window's
// registry of editors.

#include "editors/table/tableinsert.h"

#include <QFile>
#include <QList>
#include <QString>

#include <memory>

class QIODevice;
class TfrmObject;

// Where the rows of a table go, from the script options.
struct TTableDataSettings
{
    int InsertMode = 0;      // 0 the script, 1 a file per table, 2 one file for all tables
    bool OneScript = false;  // everything in one script: the rows too
    bool Dir = false;        // subfolders by owner or type
    bool TreeByUser = false; // the object window lists owners above types
    QString Path;            // the output folder

    static TTableDataSettings FromOptions(TfrmObject& owner);
    bool RowsIntoScript() const { return OneScript || (InsertMode != 1 && InsertMode != 2); }
};

// The data file of a table's rows: every folder and file part made from a name stays inside
// the output folder. Mode 1: <schema>/DATA/<table>.SQL or DATA/<schema>/<table>.SQL by the
// tree order; mode 2: _DATA.SQL in <schema> or TABLE with subfolders, else in the folder.
struct TTableDataFilePlace
{
    QString Folder; // made when missing
    QString FilePath;
    bool Gathering = false; // mode 2: the rows of every table of a run gather in it
};
TTableDataFilePlace DataFilePlace(const TTableDataSettings& settings, const QString& schema,
                                  const QString& objectName);

// A data file open for one table's rows: a file per table starts anew; the gathering file
// starts anew the first time a run opens it and is appended to by the rest of that run.
class TTableDataFile
{
public:
    TTableDataFile(const TTableDataFilePlace& place, const QString& base, int run);
    void Write(const QString& text); // in the text-file encoding; raises ETextFileError

private:
    QFile m_file;
};

// What the rows of one table are written from and to.
struct TTableRowsRequest
{
    QString Schema; // the table read; also names the data file
    QString ObjectName;
    QString Target; // the table the statements insert into (prefix and quoted name)
    QList<TInsertColumn> Columns;
};

// Writes the rows of the table as INSERT statements, where the settings say: into `stream`
// (WriteScriptText) or into the data file, which is opened only for a table with rows.
// Database and file errors propagate; what was written stays.
void WriteTableRows(TfrmObject& owner, const TTableRowsRequest& request, const TTableDataSettings& settings,
                    QIODevice& stream);

// One index of the table, as its constraint tree lists it.
struct TTableIndexRef
{
    QString Owner;
    QString Name;
};

// Appends the scripts of the indexes in order, each written by the editor registered for
// indexes. An index whose script fails is left out whole and the next one follows; without
// an index editor nothing is written.
void AppendIndexScripts(TfrmObject& owner, const QList<TTableIndexRef>& indexes, QIODevice& stream);

// Script output of tables appends the rows (with the option for rows) and the index scripts
// (with the option for indexes) after each CREATE script.
void RegisterTableScriptParts();
void UnregisterTableScriptParts();
