#pragma once

// The files the tools read and write: never one of the database they connect to (its file,
// -wal, -shm, -journal or -instance, by any name), each checked before it is opened; those
// they write readable and writable by their owner only.

#include <QString>

class QFile;

// The connect identifier the logon text names ("sample:..."), empty when it names none.
QString StandInDatabaseOf(const QString& logonText);

// Why the tool will not open `path`: a file of the database `database` (a connect identifier)
// or of one the tool has open, or any other database file on the disk. Empty for any other
// file.
QString StandInFileRefusal(const QString& path, const QString& database);

// Opens `file` at `path` to be written anew, readable and writable by its owner only before a
// byte goes in (an existing file loses what it granted others first). False when it cannot,
// and for a database file on the disk, which is never written over.
bool OpenStandInOutput(QFile& file, const QString& path);
