#pragma once

// The script that pastes a copied object: the DDL its editor wrote for the copy, with the
// first lines, the names of a table's indexes and a program's closing name rewritten for the
// new schema and name, and a table's rows copied after it.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The copied object (Schema, Name) and the copy (NewSchema, NewName).
struct TqzPasteNames
{
    QString Schema;
    QString Name;
    QString NewSchema;
    QString NewName;
};

// An index of a copied table and the name its copy gets.
using TqzIndexRename = QPair<QString, QString>;

// What a paste makes of one copied object.
struct TqzPasteRequest
{
    int ObjectType = 0;
    TqzPasteNames Names;
    // CONSTRAINT_TYPE of a copied constraint ("C" for a check constraint).
    QString ConstraintType;
    // The table's indexes in the order asked, each with its new name.
    QList<TqzIndexRename> IndexRenames;
    // The table's rows are copied by INSERT ... SELECT.
    bool CopyData = false;
};

// Source objects: their editors write the original names, which the paste renames itself.
bool IsSourceObjectType(int objectType);

// Rewrites the first lines of the copied object's script for the copy, by its type.
void RewritePasteHeader(QStringList& lines, int objectType, const TqzPasteNames& names,
                        const QString& constraintType);
// Gives a table's primary key and indexes the new names, on the copied table.
void RenamePastedIndexes(QStringList& lines, const TqzPasteNames& names,
                         const QList<TqzIndexRename>& renames);
// The name after a program's closing END becomes the new name.
void RenameProgramEnd(QStringList& lines, const TqzPasteNames& names);
// The statements that copy a table's rows into the copy.
QStringList TableDataCopyLines(const TqzPasteNames& names);

// The whole paste script for the lines the editor wrote.
QStringList BuildPasteScript(QStringList lines, const TqzPasteRequest& request);
