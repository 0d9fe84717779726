#pragma once

#include <QString>

// The files a database open in this process keeps (a sample database's file, its -wal, -shm,
// -journal and -instance files) are never opened outside the database layer: on Linux,
// closing any descriptor of a file ends every lock the process holds on it, and with them the
// database's guard against other processes' writes. Nor does a program write or read one of
// the files of the database it connects to as a file of its own, nor write over a file of any
// database on the disk, whichever process holds it.
namespace qzdb {

// Whether two paths name the same existing file, however named (links, "..", other case).
bool sameFile(const QString& a, const QString& b);

// The name `path` resolves to with every symbolic link on the way followed, as the database
// resolves the name of its file to place the files it keeps beside it. A file that is not
// there (yet) is its name in its folder's real path (through a dangling link: its target's).
// Empty when the folder is not there either, or the links go round in a loop.
QString resolvedPath(const QString& path);

// Whether `path` names the database file `databaseFile` or one of the files kept beside it,
// by any name: a link, another hard-link name, or a folder reached through a link or a bind
// mount (folders are compared by device and inode). Only names are looked at: nothing is
// opened.
bool isFileOfDatabase(const QString& path, const QString& databaseFile);

// Whether `path` names a database file on the disk, however named: one that starts with
// SQLite's header, or a -wal, -shm, -journal or -instance file beside one. A file of a
// database open in this process counts without being opened; any other is opened to read its
// header, and only when it is a regular file.
bool isDatabaseFileOnDisk(const QString& path);

// The message refusing to read or write such a file, or an empty text for any other path.
// With `connectIdentifier`, the files of the database it names count too, open here or not.
QString databaseFileRefusal(const QString& path, const QString& connectIdentifier = QString());

// The same for a file to be written, which also refuses any database file on the disk
// (isDatabaseFileOnDisk): writing over one held by another process destroys its database.
QString databaseFileWriteRefusal(const QString& path, const QString& connectIdentifier = QString());

} // namespace qzdb
