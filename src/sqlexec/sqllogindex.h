#pragma once

#include "common/qzencoding.h"

#include <QList>
#include <QString>
#include <QStringList>

// The SQL history and the favourites as files of the work folder: one numbered SQL file per
// entry and one index per list ("SQLLOG.IDX", "SQLLOGF.IDX"), held in memory as the
// process-wide lists SQLHistoryIndex and FavoriteSQLIndex (newest first). Every change of the
// lists goes through these routines, which write the files whole and readable by their
// owner only.
//
// An index that exists but cannot be read is renamed "<name>.damaged-<time>" and its list
// starts empty; one that cannot be renamed either is never written over: its list stays
// empty, and a routine that would have to rewrite it raises ETextFileError.

// The two lists of the list dialog, numbered as its pages are.
enum TSQLLogPage { slpHistory = 1, slpFavorite = 2 };

// A favourites line is "SQLLOGF<n>.SQL <name>": the file name runs up to and including the
// first ".SQL" (case as written), the name starts one character after it, trimmed.
QString FavoriteFileName(const QString& line);
QString FavoriteDisplayName(const QString& line);

// The list of a page (SQLHistoryIndex or FavoriteSQLIndex), its index file looked at first.
QStringList& SQLLogIndex(TSQLLogPage page);
// The work-folder file of an entry; empty for an index out of range.
QString SQLLogEntryFile(TSQLLogPage page, int index);
// The text of an entry's file (text-file encoding; a byte-order mark is skipped). Raises
// ETextFileError.
QStringList LoadSQLLogEntry(TSQLLogPage page, int index);

// Writes a new history entry with the text (its passwords masked: MaskSecrets), under the index's lock with
// the index read anew (so the entries another running copy added stay): the oldest entry is dropped when the
// history holds SQLBuf entries, the new one takes the lowest free number up to SQLBuf and goes first. Returns
// false when nothing was written (SQLBuf 0 or below, or no free number after SQLBuf was lowered). Raises
// ETextFileError when a file cannot be written or the index could not be read.
bool AddSQLHistory(const QStringList& text);

// Copies history entry `historyIndex` into a new favourite "お気に入りSQL" with the lowest
// number whose file name the favourites index does not mention, puts it first and writes
// the favourites index. On failure the favourites stay as they were and ETextFileError is
// raised.
void RegisterFavorite(int historyIndex);

// Removes the entries (the files stay) and writes the page's index.
void DeleteSQLLogEntries(TSQLLogPage page, QList<int> indexes);
// Exchanges an entry with its neighbour above (step -1) or below (step 1) and writes the
// page's index; false when there is no such neighbour.
bool MoveSQLLogEntry(TSQLLogPage page, int index, int step);
// Gives a favourite a new name (trimmed) and writes the favourites index.
void RenameFavorite(int index, const QString& name);

// Writes a page's index from its list in the text-file encoding.
void SaveSQLLogIndex(TSQLLogPage page);
// What a new SQL window does: writes both indexes from memory, the history in the encoding it
// was read in (ANSI when there was none to read), the favourites in the text-file encoding.
// An index that could not be read is left alone.
void SaveSQLLogIndexesOnWindowOpen();

// Whether a page's index file exists but could not be read.
bool SQLLogIndexUnreadable(TSQLLogPage page);

// What the user is told once: the indexes of the work folder set aside or left unread.
QStringList TakeSQLLogNotices();
// True the first time a history write failed in the work folder: only that one is reported.
bool FirstSQLHistoryWriteFailure();
