#pragma once

// What the Data Pump windows hand to expdp and impdp: the lines of EXPDP.PRM and IMPDP.PRM,
// the directory object a saved name chooses, and the name of the SQL file impdp writes for a
// dump's contents.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// "<directory>:<file>" between double quotes; without a directory only the file. A directory
// object whose name is not a plain upper-case one goes between backslash-quote pairs before
// ":" and the file in double quotes.
QString DirectoryFile(const QString& directory, const QString& file);
// The same on the contents list's command line: a plain upper-case directory, ":" and the
// file without quotes.
QString DirectoryFileArgument(const QString& directory, const QString& file);

struct TExpdpParameters
{
    QString Directory; // the dump's directory object; empty for none
    QString File;      // the dump file name as typed
    bool Log = true;   // a log file is written
    QString LogDirectory;
    QString LogFile;
    bool Grants = true;
    bool Indexes = true;
    bool Rows = true;
    bool Constraints = true;
    int Mode = 0; // TExpMode
    // The selected entries in list order: name (user, tablespace or table owner) and table.
    QList<QPair<QString, QString>> Entries;
};

struct TImpdpParameters
{
    QString Directory;
    QString File;
    bool Log = true;
    QString LogDirectory;
    QString LogFile;
    bool Grants = true;
    bool Indexes = true;
    bool Rows = true;
    bool Constraints = true;
    QString SqlDirectory; // the DDL file ("表/索引情報"); blank file for none
    QString SqlFile;
    bool TableExists = false;  // "表が存在する場合に実行する処理", ticked and enabled
    int TableExistsAction = 0; // スキップ, 追加, 切捨て, 置換
    bool ReuseDatafiles = false;
    int Mode = 2;       // TImpMode
    QStringList Users;  // the mapping list's lines
    QStringList Tables; // the table list's lines
};

// The lines of EXPDP.PRM and IMPDP.PRM, in order, without line ends.
QStringList ExpdpParameterLines(const TExpdpParameters& p);
QStringList ImpdpParameterLines(const TImpdpParameters& p);

// The entry of the directory list a saved name chooses: the one equal to it, else the first
// that contains it, else the first entry; -1 for an empty list.
int DirectoryIndex(const QStringList& directories, const QString& saved);

// The SQL file impdp writes for the dump: its name up to the first "." and ".SQL".
QString DumpSqlFileName(const QString& dumpFile);

// The names Data Pump's tools go by.
QStringList ExpdpToolNames();
QStringList ImpdpToolNames();
