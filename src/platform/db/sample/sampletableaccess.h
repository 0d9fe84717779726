#pragma once

// The tables a statement's SQLite program opens, told from its EXPLAIN listing: the tables
// of its views, and the writes of its SQLite triggers (constraints, key actions) included.

#include <QString>

#include <vector>

struct sqlite3;

namespace sample {

struct TableAccess
{
    // False when the listing cannot tell all the program touches: a virtual table, an
    // attached database, a function that runs SQL or reads the instance, a failed prepare.
    bool known = false;
    // The users' tables (SQLite's "O" and the object number) by their number, negative in the
    // temp schema; sorted.
    std::vector<qint64> read;
    std::vector<qint64> written;
    bool readsCatalog = false; // it reads tables of the catalog's own too
};

TableAccess ProgramTableAccess(sqlite3* db, const QString& sql);

// Whether two sorted lists of tables share one.
bool ShareTable(const std::vector<qint64>& some, const std::vector<qint64>& others);

} // namespace sample
