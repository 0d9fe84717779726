#pragma once

// The statements of the Java class and Java resource editors: pure text, each statement
// followed by a line "/". Both load the object from a file of a directory object (a BFILE).

#include <QString>
#include <QStringList>

// CREATE [OR REPLACE] [AND COMPILE] JAVA CLASS [SCHEMA owner] USING BFILE (directory, 'file').
// The class takes its name from the file, so the name is not part of the statement.
QStringList JavaClassCreateLines(const QString& schema, const QString& directory, const QString& fileName,
                                 bool replace, bool compile);
// CREATE [OR REPLACE] JAVA RESOURCE NAMED name, after the caller's schema prefix, USING BFILE.
QStringList JavaResourceCreateLines(const QString& prefix, const QString& name, const QString& directory,
                                    const QString& fileName, bool replace);
// DROP JAVA CLASS or DROP JAVA RESOURCE (the type word given) with its schema.
QStringList JavaDropLines(const QString& typeWord, const QString& owner, const QString& name);
