#pragma once

// The dictionary queries of the schema object editors: how owner and name go into them.

#include <QString>
#include <QStringList>

// A dictionary query with the values bound to its parameters in order.
struct TqzBoundQuery
{
    QString Sql;
    QStringList Params;
};

// From database version 12.1, with a client of version 9 or later, some loaders put owner and
// name into the query text as literals instead of binding them.
bool NamesAsLiterals(int dbVer, int ociVersion);
