#pragma once

#include <QString>

// The files a database open in this process keeps (a sample database's file, its -wal, -shm,
// -journal and -instance files) are never opened outside the database layer: on Linux,
// closing any descriptor of a file ends every lock the process holds on it, and with them the
// database's guard against other processes' writes. Nor does a program write or read one of
// the files of the database it connects to as a file of its own.
namespace qzdb {

// Whether two paths name the same existing file, however named (links, "..", other case).
bool sameFile(const QString& a, const QString& b);

// Whether `path` names the database file `databaseFile` or one of the files kept beside it,
// by any name. Only the files' names are compared: nothing is opened.
bool isFileOfDatabase(const QString& path, const QString& databaseFile);

// The message refusing to read or write such a file, or an empty text for any other path.
// With `connectIdentifier`, the files of the database it names count too, open here or not.
QString databaseFileRefusal(const QString& path, const QString& connectIdentifier = QString());

} // namespace qzdb
