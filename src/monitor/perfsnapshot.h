#pragma once

// The saved snapshots of the performance window's pages, without the window: the files'
// names and lines, which files make up the history of a page, the saved values put beside the
// current ones and turned into increments, and when the automatic save runs.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// The pages of the performance window, in their order.
enum class TPerfPage { SysStat, SGAStat, PGAStat, SegStat };

// The seven letters naming a page (and, on the I/O page, its grouping 0 to 2) in file names.
QString SnapshotKind(TPerfPage page, int grouping);
// The list column of the newest saved values; the current value stands just before it.
int FirstHistoryColumn(TPerfPage page);

// The folder of the snapshot files: "stat/" under the data folder.
QString SnapshotFolder();
// The connect string as it stands in file names.
QString SnapshotDatabasePart(const QString& database);
// kind + database part + yyyymmddHHnn + ".log" (the counter of a second save in the same
// minute is GetUniqueFileName's).
QString SnapshotFileName(const QString& kind, const QString& databasePart, const QDateTime& time);
// Whether the name is a snapshot of that kind and database: after them only the time, a
// counter and ".log". Another database whose name begins with this one's does not count.
bool IsSnapshotFileName(const QString& name, const QString& kind, const QString& databasePart);
// The snapshot file names (without folder) of the kind and database, oldest first; a missing
// folder holds none.
QStringList ListSnapshots(const QString& folder, const QString& kind, const QString& databasePart);
// The names shown as history columns: the newest `count` ones, newest first.
QStringList HistoryColumnNames(const QStringList& oldestFirst, int count);
// The header of a snapshot's column, "yy/mm/dd HH:nn", from the time part of its name; a
// later save of the same minute (a counter after the time) adds its place, " (2)" and on.
QString FileNameToDate(const QString& name, int databasePartLength);

// One list row as its texts: the caption, then the cells.
using TStatRow = QStringList;
using TStatRows = std::vector<TStatRow>;

// The key a snapshot line stores for a row of the page of that kind.
QString SnapshotRowKey(const QString& kind, const TStatRow& row);
// The snapshot's lines for the rows: key, TAB, the current value.
QStringList SnapshotLines(const QString& kind, const TStatRows& rows);
// Key and value of a line; a line without a TAB is all value.
std::pair<QString, QString> SplitSnapshotLine(const QString& line);

// Writes the lines in the ANSI code page without a mark, each ending in CR LF; the old file
// stays as it was when the write fails (ETextFileError).
void WriteSnapshotFile(const QString& path, const QStringList& lines);
// The lines of a snapshot file (a UTF-8 or UTF-16 mark is honoured). ETextFileError.
QStringList ReadSnapshotFile(const QString& path);

// Puts each line's value into `column` of the row with the same key; the second line of a key
// goes to the second row of that key, and so on. A line without its row is passed over.
void PlaceSnapshotValues(TStatRows& rows, const QString& kind, int column, const QStringList& lines);
// From the current value column on, each cell becomes its value less the next column's, read
// as 64-bit integers (anything else, a missing value too, counts as 0); the last column keeps
// its saved value.
void ShowIncrements(TStatRows& rows, int valueColumn, int columnCount);

// The clock and the settings the automatic save looks at; times are days since 1899-12-30
// (0: never).
struct TAutoSaveState
{
    bool SaveOn = false; // the automatic save option (pmSave)
    bool HasConnection = false;
    bool DBA = false;
    double Now = 0;
    double LastAutoSave = 0;
    int PerformDay = 0;
    bool PerformDialog = false;
};
enum class TAutoSaveStep { Skip, Ask, Save };
struct TAutoSaveDecision
{
    TAutoSaveStep Step = TAutoSaveStep::Skip;
    QString Question; // when Step is Ask
};
TAutoSaveDecision DecideAutoSave(const TAutoSaveState& state);
// What the answer to the question means: save, leave it for next time, or stop the close.
enum class TAutoSaveAnswer { Save, Later, StopClose };
TAutoSaveAnswer AutoSaveAnswer(int buttonId);
