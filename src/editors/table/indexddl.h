#pragma once

// The statements of the INDEX editor: pure text, one clause a line, each statement followed
// by a line "/". The storage frame's clauses and partition statements come in ready made.

#include "editors/table/indexmodel.h"

#include <QString>
#include <QStringList>

// Names as the statement writes them.
struct TqzIndexNames
{
    QString Index;       // schema prefix and quoted index name
    QString TablePrefix; // schema prefix of the table or cluster
};

// The key expressions of a function index in one text: lines trimmed of white space, blank
// lines skipped, ", " between two kept lines unless the text so far ends with a comma.
QString JoinIndexExpressions(const QStringList& lines);

// CREATE INDEX by kind. A cluster index carries no UNIQUE, BITMAP, key or REVERSE; from
// database version 110000 the visibility ends the statement.
QStringList IndexCreateLines(const TqzIndexDef& def, const TqzIndexNames& names,
                             const QStringList& storageClauses, int dbVer);
// ALTER INDEX with the storage frame's changed attributes; without any, from version 110000,
// with the visibility the box shows. Then the frame's partition statements.
QStringList IndexAlterLines(const QStringList& storageClauses, const QStringList& partitionStatements,
                            bool visible, int dbVer, const QString& schema, const QString& name);
QStringList IndexDropLines(const QString& schema, const QString& name);

// Only a changed visibility can be altered: a change of anything else on the definition page
// drops the index and creates it again.
bool IndexNeedsCreate(const TqzIndexDef& loaded, const TqzIndexDef& edited);
