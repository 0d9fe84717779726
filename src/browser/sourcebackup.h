#pragma once

// The files that keep an object's DDL before and after a change: where they go, how they are
// named and numbered, and the header line.

#include <QDateTime>
#include <QString>
#include <QStringList>

struct TqzOption;

// The settings of one of the two backups.
struct TqzBackupSettings
{
    bool Write = false;
    bool Dialog = false;
    bool Renum = false;
    bool Head = false;
    QString Dir;      // the base folder; the data folder when empty
    QString HeadWord; // ends the header line

    static TqzBackupSettings Before(const TqzOption& option);
    static TqzBackupSettings After(const TqzOption& option);
};

// A folder or file name made from a database name: the characters a file name cannot hold
// removed, and "_" for a name that is then empty, "." or "..", so that no name can lead out
// of the base folder.
QString BackupNamePart(const QString& name);
// Base folder / schema / type name; objects without a schema go directly under the base.
QString BackupFolder(const QString& base, const QString& schema, const QString& typeName);
// Whether the existing folder lies inside the existing base folder (links resolved).
bool FolderLiesUnder(const QString& folder, const QString& base);
// folder/base.sql, or with numbering folder/base_NN.sql: the first of 00 to 99 not taken (an
// existing name is recognised whatever the case of its extension), else 100.
QString BackupFileName(const QString& folder, const QString& baseName, bool numbered);

// The table of script file names of a database: the value of its "name=table" entry (names
// compared without regard to case); empty when it has none.
QString ScriptNameTable(const QStringList& nameTable, const QString& database);
// Whether a table name typed in the options is [schema.]name, each part an unquoted or a
// well-formed quoted identifier: only such a name is put into a statement.
bool IsTableNameText(const QString& text);
// The query of an object's SCRIPT_NAME, bound in the order owner, object name, type name.
QString ScriptNameQuery(const QString& table);
// Whether a SCRIPT_NAME can name a file in the backup folder: a bare name, no path.
bool IsBareFileName(const QString& name);

// "-- " + the date and time in the program's formats + the word, ended by CR LF.
QString BackupHeader(const QString& word, const QDateTime& when, const QString& dateFormat,
                     const QString& timeFormat);
// The name chosen in the save dialog: kept when its extension is known, else with ".txt"
// for the text filter (the second) and ".sql" for any other.
QString ChosenBackupFileName(const QString& chosen, int filterIndex);
