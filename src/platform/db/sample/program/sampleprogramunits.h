#pragma once

// CREATE [OR REPLACE] PROCEDURE, FUNCTION, PACKAGE and PACKAGE BODY: the unit's source, the
// subprograms and arguments its declarations name, and its dependencies go to the catalog,
// so that the dictionary shows the unit before anything can run it.

#include <QString>

#include <vector>

struct sqlite3;

namespace sample {

class SampleSession;

void CreateProgramUnit(SampleSession& session, const QString& sql);

// ALTER ... COMPILE of a procedure, function, package or package body: the unit is built
// again from its stored source, in the DDL transaction under way, as CREATE OR REPLACE would.
void RecompileProgramUnit(SampleSession& session, sqlite3* db, qint64 objectId, const QString& owner);

// A unit that code being compiled names, compiled again because it is invalid (not when it
// is being compiled itself, as units naming each other are).
void RecompileReferencedUnit(SampleSession& session, sqlite3* db, qint64 objectId);

// An INVALID procedure, function, package, body or trigger about to run is compiled again,
// as Oracle does at first use; true when it is valid now. Outside a DDL statement.
bool RecompileInvalidUnit(SampleSession& session, qint64 objectId);

// The schema objects code names (tables, views, sequences, synonyms, units, types) in the
// owner's schema, each once, leaving out the unit's own name.
struct NamedObject
{
    QString owner, name, type;
};
std::vector<NamedObject> NamedObjects(sqlite3* db, const QString& owner, const QString& code,
                                      const QString& self);

// A unit's source lines (ALL_SOURCE), each with its line feed but the last.
void WriteSource(sqlite3* db, qint64 objectId, const QString& source);

// The stored source of a unit, its lines joined (each keeps its line feed).
QString StoredSource(sqlite3* db, qint64 objectId);

// One row of ALL_ERRORS; line 0 for a message about the whole unit.
struct CompileError
{
    int line = 0;
    int position = 0;
    QString text;
    int messageNumber = 0;
};

// Replaces a unit's rows of ALL_ERRORS. Errors leave the statement successful: the session
// reports Oracle's warning ORA-24344 for it.
void WriteCompileErrors(SampleSession& session, sqlite3* db, qint64 objectId,
                        const std::vector<CompileError>& errors);

} // namespace sample
