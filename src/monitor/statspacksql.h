#pragma once

// The texts of the STATSPACK window: its queries, the snapshot levels and statement of a
// database version, the answer lines that Oracle's report, purge and truncate scripts read
// from SQL*Plus's standard input, and the report's item descriptions.

#include <QString>
#include <QStringList>

#include <optional>

// One row of the first USER_OBJECTS query holds "STATSPACK" and "STATS$SNAPSHOT" for a user
// that owns the package and the snapshot table.
QString StatsPackUserSql();
QString StatsPackSnapshotSql();

// The level choices offered for a version: LEVEL0 and LEVEL5, LEVEL6 above 9.0.0, LEVEL7 and
// LEVEL10 above 9.1.99.
QStringList StatsPackLevelNames(int dbVer);
// The level of a choice's index (0, 5, 6, 7, 10); -1 for an index out of range.
int StatsPackLevel(int index);
// The block that takes a snapshot: a function call from 9.0 on, a procedure call before; each
// line ended by CR LF.
QString StatsPackSnapStatement(int dbVer, int level);

// The answer lines of the report script: the lower id, the higher id, the report file and
// "EXIT". The report file is quoted for version 10 and later; older versions get folderPath
// (the folder as SQL*Plus should see it) + the native separator + the file name, unquoted.
// Empty when an id is not a number or both are equal.
std::optional<QStringList> StatsPackReportAnswers(const QString& firstId, const QString& secondId,
                                                  const QString& reportFile, int dbVer,
                                                  const QString& folderPath);
QStringList StatsPackPurgeAnswers(const QString& id);
QStringList StatsPackTruncateAnswers();

// What SQL*Plus started without a logon reads: the logon lines, "@" and the quoted script,
// then the answers; one line each, ended by the platform's line end.
QString StatsPackSqlPlusInput(const QStringList& connectLines, const QString& script,
                              const QStringList& answers);

// Where one of Oracle's scripts is looked for: the home's rdbms/admin; empty without a home.
QString StatsPackScriptPath(const QString& home, const QString& script);
// The warning of an empty script field: that a script is wanted, and where the named one is
// looked for and whether it is there.
QString StatsPackNoScriptText(const QString& home, const QString& script);

// A report as shown: every form feed a blank.
QString StatsPackReportText(QString text);

// The report's item names as it prints them and their descriptions, index for index.
void GetStatsPackItemDescTable(QStringList& values, QStringList& descs);
