#pragma once

// CREATE [OR REPLACE] [AND RESOLVE | AND COMPILE] [NOFORCE] JAVA SOURCE | RESOURCE NAMED
// [schema.]name | CLASS [SCHEMA schema] ... AS text | USING BFILE (directory, 'file'):
// the object is recorded in the dictionary, never compiled or run (there is no Java virtual
// machine). A compiled source adds the JAVA CLASS objects of its top-level classes.

#include <QString>

#include <vector>

struct sqlite3;

namespace sample {

class SampleSession;

// The errors parsing the statement gives, without changing anything.
void CheckJavaStatement(SampleSession& session, const QString& sql);

void CreateJava(SampleSession& session, const QString& sql);

// The classes a compiled source made, which go when the source is dropped.
std::vector<qint64> JavaClassesOfSource(sqlite3* db, qint64 sourceId);

// ALTER JAVA SOURCE ... COMPILE: the source's classes made again from its stored text.
void CompileJavaSource(SampleSession& session, sqlite3* db, qint64 sourceId, const QString& owner,
                       const QString& name, int pos);

} // namespace sample
