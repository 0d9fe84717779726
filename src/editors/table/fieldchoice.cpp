/*
 * Sorts a table's columns into chosen and available ones by looking each up in the caller's names.
 */
#include "editors/table/fieldchoice.h"

#include "common/qzsub.h"

TqzFieldChoice SplitFieldChoice(const QStringList& columns, const QStringList& fieldList)
{
    TqzFieldChoice choice;
    // Looping over the columns, not the names, keeps the table's order and counts a name given
    // twice once.
    for (const QString& column : columns) {
        const bool named = fieldList.contains(column, Qt::CaseInsensitive) ||
                           fieldList.contains(QuoteIdentifier(column), Qt::CaseInsensitive);
        (named ? choice.Chosen : choice.Available) << column;
    }
    if (choice.Available.isEmpty()) {
        choice.Available = choice.Chosen;
        choice.Chosen.clear();
    }
    return choice;
}
