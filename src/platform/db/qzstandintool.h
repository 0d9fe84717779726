#pragma once

#include <QString>

// The sample database's stand-ins for Oracle's command-line tools (tkprof, ...), built beside
// the program: the path of the one named, empty when it is not there.
QString SampleStandInTool(const QString& name);

// What stands for the Oracle home of a sample database: the program's folder, which holds the
// stand-ins and the sample's own scripts under rdbms/admin (spreport.sql, sppurge.sql, ...).
QString SampleOracleHome();

// Whether the connect identifier names a sample database held in memory (sample:memory,
// sample:memory:NAME), which only the process that holds it can reach: the stand-ins, other
// processes, would open a fresh database of their own.
bool IsSampleMemoryIdentifier(const QString& database);
