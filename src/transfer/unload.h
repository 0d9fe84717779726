#pragma once

// Unloading a table into a SQL*Loader control file and a comma-separated data file that the
// control file loads back into a table of the same name: the control file's lines and the
// data query's select list from the table's columns, and the data file written row by row as
// the rows are fetched.

#include <QList>
#include <QString>
#include <QStringList>

class QIODevice;
class TqzConnection;
class TfrmObject;
class TqzQuery;
class TqzTextEncoding;

// One column of the table as the dictionary lists it.
struct TUnloadColumn
{
    QString Name;
    QString DataType;
    bool Virtual = false;
    qint64 DataLength = 0; // in bytes
    qint64 CharLength = 0; // in characters
    bool CharUsed = false; // the length was given in characters
};

// What the columns give: the control file's lines, the data query's select list, and for each
// item of the select list whether it is a date or timestamp written in its mask, and whether
// its bytes are written in hexadecimal (BLOB, LONG RAW), as the load reads them into the column.
struct TUnloadPlan
{
    QStringList ControlLines;
    QString SelectList;
    QList<bool> DateItems;
    QList<bool> HexItems;
};

// What one data file holds.
struct TUnloadCounts
{
    qint64 Rows = 0;
    qint64 LineBreakValues = 0; // values holding a line break
    QList<qint64> Longest;      // per item of the select list: its longest value in UTF-16 units
};

// The CHARACTERSET of the encoding option (0 ANSI, 3 UTF-16LE, 4 UTF-16BE, any other UTF-8).
QString UnloadCharacterSet(int encoding);
// owner "." table with each name made fit for a file name (never a folder, ".", or ".."); the
// control file, its INFILE and the data file take it with ".CTL" and ".DAT".
QString UnloadFileStem(const QString& owner, const QString& table);
// Each text field's line gives its length, so that SQL*Loader takes values longer than its
// default of 255: CHAR(n) of the most bytes the column's values can take in the data file's
// character set; for CLOB, NCLOB and LONG, whose values have no such bound, of the longest
// value there is (`longest`, per column in UTF-16 units as WriteUnloadRows counts them).
TUnloadPlan BuildUnloadPlan(const QString& owner, const QString& table, const QList<TUnloadColumn>& columns,
                            int encoding, const QList<qint64>& longest = {});
// Whether the column's values have no bound but the longest one there is (CLOB, NCLOB, LONG,
// and BLOB and LONG RAW in hexadecimal).
bool IsUnboundedText(const TUnloadColumn& column);
// The data query of the table.
QString UnloadSelect(const QString& owner, const QString& table, const TUnloadPlan& plan);
// Writes the open query's rows, from its current one on, as the data file's lines (CR LF
// between two lines, none after the last) in the encoding, a batch of lines at a time; without
// a device the rows are only counted and measured. Returns false when the device refused a write.
bool WriteUnloadRows(TqzQuery& query, const TUnloadPlan& plan, const TqzTextEncoding& encoding,
                     QIODevice* device, TUnloadCounts& counts);

// Writes the table's control file and data file (as asked) into the folder, the rows read
// through a query of their own on the connection; raises on a refused query or a file that
// cannot be written (the file being written then keeps its earlier content).
TUnloadCounts WriteUnloadFiles(TqzConnection& connection, const QString& folder, int encodingOption,
                               const QString& owner, const QString& table,
                               const QList<TUnloadColumn>& columns, bool controlFile, bool dataFile);

// Unloads the tables of one connection into a folder.
class TqzUnloader
{
public:
    TqzUnloader(TfrmObject& owner, const QString& folder, int encoding)
        : m_owner(owner)
        , m_folder(folder)
        , m_encoding(encoding)
    {
    }
    // The table's columns from the dictionary, hidden ones last.
    QList<TUnloadColumn> Columns(const QString& owner, const QString& table);
    // WriteUnloadFiles with the columns of the dictionary; a table without any is refused.
    TUnloadCounts Unload(const QString& owner, const QString& table, bool controlFile, bool dataFile);

private:
    TfrmObject& m_owner;
    QString m_folder;
    int m_encoding;
};
