#pragma once

// A table as the table editor holds it: the rows of its column grid, the nodes of its
// constraint panel and the attributes of its dictionary row. Everything stays text, as the
// controls show it, so that the statement builders can be fed from the window or from a test.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The cells of one row of the column grid.
namespace TableCol {
enum : int {
    Name = 0,
    Type = 1,
    Size = 2,
    NotNull = 3, // "1" for NOT NULL
    Default = 4, // with "ON NULL " before a DEFAULT ON NULL default; a virtual column's expression
    Comment = 5,
    Count = 6
};
}

// The type word the grid shows for a virtual column.
inline const QString kVirtualType = QStringLiteral("VIRTUAL");

struct TTableColumnRow
{
    QStringList cells = QStringList(TableCol::Count, QString());
    int loadedPos = 0; // the column's place when it was loaded (1 for the first); 0 for a new row

    QString Cell(int col) const { return cells.value(col); }
    bool NotNull() const { return cells.value(TableCol::NotNull) == QLatin1String("1"); }
    bool IsVirtual() const { return cells.value(TableCol::Type) == kVirtualType; }
};

// Images of the constraint panel's nodes.
namespace TableImage {
enum : int { Constraint = 66, Index = 46, InvisibleIndex = 115, Trigger = 57 };
}

// What a foreign key refers to, as the dictionary holds the names.
struct TForeignKeyRef
{
    QStringList columns; // the table's own, in key order
    QString refOwner;    // empty when the referenced key could not be read
    QString refTable;
    QStringList refColumns; // the referenced key's, in key order
    QString deleteRule;     // DELETE_RULE: CASCADE, SET NULL or NO ACTION
};

// A node under one of the panel's three roots: its text and the four sub-items (type,
// definition, status, owner).
struct TTableConstNode
{
    QString name;
    int image = 0;
    QStringList subItems;
    // An index that enforces a key of the table: shown with the indexes, but made by the key's
    // own statement, so never scripted or re-created on its own.
    bool keyIndex = false;
    // A foreign key's parts, from which its definition text is built.
    std::optional<TForeignKeyRef> foreign;

    QString Sub(int i) const { return subItems.value(i); }
};

// A foreign key's definition: "(A, B) REFERENCES " + refPrefix + "T (X, Y)" and its ON DELETE
// rule, every name quoted where Oracle needs it.
QString ForeignKeyText(const TForeignKeyRef& ref, const QString& refPrefix);
// An entry's definition as documents write it, the same whichever way the table was loaded:
// a foreign key always names the referenced table's schema.
QString DocumentEntryText(const TTableConstNode& node);

struct TTableConstTree
{
    QList<TTableConstNode> constraints; // the primary key first
    QList<TTableConstNode> indexes;
    QList<TTableConstNode> triggers;
    QStringList primary; // the primary key's columns, unquoted, in key order
};

// True when an ON NULL default holds the word: trimmed and upper-cased, "ON" followed by a
// blank, an ideographic space or a tab anywhere; "NULL" after one of them, from the third
// character on. Any other word gives false.
bool HasOnNullWord(const QString& text, const QString& word);

// The text of an ON NULL default, "ON NULL " and the default.
bool IsOnNullDefault(const QString& text);
