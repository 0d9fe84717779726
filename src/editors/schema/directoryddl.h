#pragma once

// The directory editor's dictionary query and statements: pure text, each statement followed
// by a line "/". Directories belong to no schema.

#include "editors/table/schemaquery.h"

#include <QString>
#include <QStringList>

#include <optional>

class TqzObjectSession;

// The folder of a directory. From database version 12.1, with a client of version 9 or later,
// the name stands in the text as a literal instead of a parameter.
TqzBoundQuery DirectoryQuery(int dbVer, int ociVersion, const QString& name);
// The directory's folder, or nothing when there is no such directory.
std::optional<QString> LoadDirectoryPath(TqzObjectSession& session, const QString& name);

// CREATE [OR REPLACE] DIRECTORY name AS 'folder' on a normal connection; on Amazon RDS the
// RDSADMIN block that makes the directory by its name alone, new or existing alike.
QStringList DirectoryCreateLines(const QString& name, const QString& path, bool replace, bool rds);
QStringList DirectoryDropLines(const QString& name);
