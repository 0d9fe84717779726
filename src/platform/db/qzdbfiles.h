#pragma once

#include <QString>

// The files a database open in this process keeps (a sample database's file, its -wal, -shm,
// -journal and -instance files) are never opened outside the database layer: on Linux,
// closing any descriptor of a file ends every lock the process holds on it, and with them the
// database's guard against other processes' writes.
namespace qzdb {

// Whether two paths name the same existing file, however named (links, "..", other case).
bool sameFile(const QString& a, const QString& b);

// The message refusing to read or write such a file, or an empty text for any other path.
QString databaseFileRefusal(const QString& path);

} // namespace qzdb
