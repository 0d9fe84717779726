#pragma once

// The texts the table and column browser copies: names, column references and skeleton
// SELECT, INSERT and UPDATE statements, before they are formatted. Every name goes in through
// QuoteIdentifier; an alias goes in as the user typed it.

#include <QList>
#include <QString>

struct TqzFieldTable
{
    QString Name;  // the table, view or synonym as the dictionary holds it
    QString Alias; // asked when several are selected; may be empty
};

struct TqzFieldColumn
{
    QString Table;  // the entry the column was listed for
    QString Column; // the column as the dictionary holds it
};

// "QuoteIdentifier(owner)." when the owner differs from the logged-on user (letter case
// counts); empty for the user's own objects and for PUBLIC, whose synonyms are named bare.
QString FieldSchemaPrefix(const QString& owner, const QString& userName);
// The tables, each through QuoteIdentifier, joined with ",".
QString FieldTableNames(const QList<TqzFieldTable>& tables);
// The columns joined with ",": with several tables each is its table's alias and "." (none
// for an empty alias) and the column through QuoteIdentifier, with one table the column
// alone.
QString FieldColumnReferences(const QList<TqzFieldTable>& tables, const QList<TqzFieldColumn>& columns);
// "SELECT " + references, or "*" without columns, + " FROM " + the tables with the prefix,
// each followed by " " and its alias when there are several.
QString FieldSelectText(const QString& prefix, const QList<TqzFieldTable>& tables,
                        const QList<TqzFieldColumn>& columns);
// "INSERT INTO " + prefix + table + " (" + columns + ")" + " VALUES()"; no list without columns.
QString FieldInsertText(const QString& prefix, const QString& table, const QList<TqzFieldColumn>& columns);
// "UPDATE " + prefix + table + " SET" CR LF, then "column= " for each column, joined with
// "," CR LF. No WHERE clause.
QString FieldUpdateText(const QString& prefix, const QString& table, const QList<TqzFieldColumn>& columns);
