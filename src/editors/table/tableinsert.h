#pragma once

// The rows of a table as INSERT statements for script output: one statement per row, the
// values as SQL text that gives the same value back when the script runs (dates and
// timestamps with their masks, raw bytes in hexadecimal, long text in pieces), each statement
// followed by a line "/". Pure text work on an open query.

#include <QList>
#include <QString>
#include <QStringList>

class TqzField;
class TqzQuery;

// The longest text literal the server takes, in bytes; longer text is joined from pieces.
inline constexpr int kMaxLiteralBytes = 4000;
// A statement line longer than this ends after the value that made it so.
inline constexpr int kInsertLineWidth = 70;

// One column of the table in its column order, as the editor's column grid lists it.
struct TInsertColumn
{
    QString Name;
    bool Virtual = false; // computed by the server: never given a value
};

// "(A,B,...)" of the columns that take values when the table has a virtual column; empty
// otherwise, so that the statements name no columns.
QString InsertColumnList(const QList<TInsertColumn>& columns);

// The SQL text of a character value: a literal, where every line break is written as CHR()
// between pieces (so no value spans script lines, none reads as a statement's closing "/"
// line, and line ends come back exactly), and a text over kMaxLiteralBytes is joined from
// pieces of at most that size, the first one made a CLOB for a LOB column. Empty text gives
// EMPTY_CLOB() for a LOB column and a single blank otherwise.
QString InsertTextValue(const QString& text, bool lob);

// The SQL text of the field's value on the query's current row; "null" for a null field and
// for BLOB values, which a text script does not carry.
QString InsertValueText(const TqzField& field);

// Whether the field holds binary LOB data that the statements leave null.
bool IsSkippedBinaryField(const TqzField& field);

// Builds the statements of the rows of an open query whose fields are the table's columns in
// order.
class TInsertStatementBuilder
{
public:
    // target: the table as the statement names it (schema prefix and quoted name).
    TInsertStatementBuilder(const QString& target, const QList<TInsertColumn>& columns);

    // A comment line naming the binary LOB columns left null, empty when there are none;
    // written once before the first statement.
    QString SkippedColumnsNote(TqzQuery& query) const;
    // The statement of the query's current row: its lines and a closing line "/".
    QStringList Statement(TqzQuery& query) const;

private:
    bool isVirtual(int fieldIndex) const;

    QString m_head;
    QList<TInsertColumn> m_columns;
};
