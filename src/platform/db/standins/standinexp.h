#pragma once

#include <QStringList>

class QTextStream;

// The exit code of a run that did its work in part: exp and imp with warnings, a Data Pump job
// with errors.
inline constexpr int kStandInExitWithErrors = 5;

// exp and imp for the sample database: the parameters of the classic export and import tools
// on the command line or in a PARFILE, the logon from USERID= or the first line of standard
// input. Return the exit code: 0 done, kStandInExitWithErrors done with warnings, 1 failure.
//   exp [user/password@sample:...] PARFILE=file | FILE= LOG= ROWS= INDEXES= CONSTRAINTS= GRANTS=
//       FULL=Y | OWNER=(...) | TABLES=(...) | TABLESPACES=(...) ...
//   imp [user/password@sample:...] PARFILE=file | FILE= LOG= ROWS= IGNORE= INDEXFILE= SHOW=
//       FULL=Y | FROMUSER=(...) TOUSER=(...) [TABLES=(...)] ...
int RunExp(const QStringList& arguments, QTextStream& err);
int RunImp(const QStringList& arguments, QTextStream& err);

// Shared with the Data Pump stand-ins: the first line of a run.
QString StandInBanner(const QString& tool);
