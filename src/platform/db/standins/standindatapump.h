#pragma once

#include <QStringList>

class QTextStream;

// expdp and impdp for the sample database: their parameters on the command line or in a PARFILE,
// the logon from USERID= or the first line of standard input, the dump, log and SQL files in
// the folders of the database's directory objects. Exit codes as Data Pump's: 0 done,
// 5 done with errors, 1 failure.
//   expdp DUMPFILE=[DIR:]file [DIRECTORY=DIR] [LOGFILE=[DIR:]file] CONTENT= EXCLUDE=
//         FULL=Y | SCHEMAS=(...) | TABLES=(...) | TABLESPACES=(...)
//   impdp DUMPFILE=[DIR:]file [LOGFILE=...] [SQLFILE=[DIR:]file] REMAP_SCHEMA=from:to
//         TABLE_EXISTS_ACTION= CONTENT= EXCLUDE= [SCHEMAS=(...) | TABLES=(...) | FULL=Y]
int RunExpdp(const QStringList& arguments, QTextStream& err);
int RunImpdp(const QStringList& arguments, QTextStream& err);
