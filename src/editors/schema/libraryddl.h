#pragma once

// The library editor's dictionary query and statements: pure text, each statement followed
// by a line "/".

#include "editors/table/schemaquery.h"

#include <QString>
#include <QStringList>

#include <optional>

class TqzObjectSession;

// The file of a library, from ALL_LIBRARIES whatever the DBA role. From database version
// 12.1, with a client of version 9 or later, owner and name stand in the text as literals.
TqzBoundQuery LibraryQuery(int dbVer, int ociVersion, const QString& owner, const QString& name);
// The library's file path, or nothing when there is no such library.
std::optional<QString> LoadLibraryFile(TqzObjectSession& session, const QString& owner, const QString& name);

// CREATE [OR REPLACE] LIBRARY, its name after the caller's schema prefix; AS the file.
QStringList LibraryCreateLines(const QString& prefix, const QString& name, const QString& filePath,
                               bool replace);
QStringList LibraryDropLines(const QString& owner, const QString& name);
