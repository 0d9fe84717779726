#pragma once

#include <QStringList>

class QTextStream;
struct TStandInGrammar;

// tkprof for the sample database's trace files: the per-statement summary of the parse,
// execute and fetch calls. Returns the exit code (0 done, 1 failure).
//   tkprof tracefile outputfile [sort=key[,key...]] [sys=yes|no] [print=n] [aggregate=yes|no]
//          [waits=yes|no]
int RunTkprof(const QStringList& arguments, QTextStream& err);

// tkprof's command-line grammar.
TStandInGrammar TkprofGrammar();
