#pragma once

// The texts the session, lock and trace windows derive from what the database reports: the
// command names of V$SESSION.COMMAND, the deadlocks of an alert log and tkprof's arguments.

#include <QList>
#include <QString>
#include <QStringList>

// The name of a command code of V$SESSION: empty for 0, the code in decimal when unknown.
QString CommandName(qint64 code);
// A program name reduced to the part after its last backslash or colon.
QString ShortProgramName(const QString& program);
// A statistic value as a 64-bit integer; 0 for a text that is not one.
qint64 StatisticValue(const QString& text);

// One deadlock of an alert log: the time line before the message and the trace file it names.
struct TDeadLockItem
{
    QString Date;
    QString Path;
};
// The deadlocks among the lines of an alert log, in line order.
QList<TDeadLockItem> FindDeadLocks(const QStringList& lines);
// The deadlocks of one alert-log file; a file that cannot be read gives none.
QList<TDeadLockItem> ReadAlertLog(const QString& fileName);

// The sort keys of tkprof: the label shown and the key code.
struct TkprofSortKey
{
    const char* Label;
    const char* Code;
};
const QList<TkprofSortKey>& TkprofSortKeys();
// The display line of a sort key: the label padded so that the codes line up.
QString TkprofSortLine(const TkprofSortKey& key);
// The key code that ends a display line, without blanks.
QString TkprofSortCode(const QString& line);

// What the formatting asks of tkprof.
struct TkprofRequest
{
    QString TraceFile;
    QString OutputFile;
    bool Plan = false;
    QString Logon; // user/password@database [AS mode] for explain=
    QString PlanTable;
    int Print = 0;
    bool Aggregate = false;
    bool Sys = false;
    QStringList SortLines;
};
// tkprof's arguments, each one whole (no shell splits them).
QStringList TkprofArguments(const TkprofRequest& request);

// The warning of a tool that failed: the window's own words, then what the tool wrote on
// its way out (its last lines, those with text) and how it ended.
QString ToolFailureWarning(const QString& failed, const QStringList& toolLines, const QString& ending);
