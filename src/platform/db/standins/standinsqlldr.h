#pragma once

#include <QStringList>

class QTextStream;
struct TStandInGrammar;

// sqlldr for the sample database: loads the data a control file names into its tables, with
// the log, bad and discard files. The logon comes on standard input (or as USERID in the
// parameter file), never among the arguments.
//   sqlldr [PARFILE=file] [CONTROL=file] [DATA=file] [LOG=file] [BAD=file] [DISCARD=file]
//          [DISCARDMAX=n] [SKIP=n] [LOAD=n] [ERRORS=n] [ROWS=n] [DIRECT=true|false] ...
// Returns sqlldr's exit code: 0 success, 2 rows rejected or discarded or the load stopped,
// 1 failure (arguments, control file, files, logon), 3 a fatal error during the load.
int RunSqlldr(const QStringList& arguments, QTextStream& err);

// sqlldr's command-line grammar.
TStandInGrammar SqlldrGrammar();
