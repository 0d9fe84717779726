#pragma once

#include <QStringList>

// How the column picker starts: the table's columns, in column order, split into those the
// caller's list names and the others.
struct TqzFieldChoice
{
    QStringList Chosen;
    QStringList Available;
};

// A column is chosen when the list holds its name bare or as QuoteIdentifier gives it, in
// any case; names in the list that are no column are dropped. When every column is chosen
// (or there is none) the picker starts with all of them available and none chosen.
TqzFieldChoice SplitFieldChoice(const QStringList& columns, const QStringList& fieldList);
