#pragma once

// The statements the data frame sends: the host's query made ready to open (comments out,
// the chosen sort in), the row limit of the editors' data pages, and the column aggregates.
// Pure text work on the one SQL lexer, so quotes, quoted names and parentheses are seen
// exactly as the server sees them.

#include <QString>
#include <QStringList>

#include <optional>

// Line break of the statements the frame builds: every line of a statement ends with it.
inline const QString DataLineBreak = QStringLiteral("\r\n");

// The statement of the data frame: the host's text without comments (outside quotes only).
// With a sort (the 1-based column number as text) a top-level ORDER BY clause of the text
// is cut off, a trailing top-level ";" is removed and " ORDER BY <sort>[ DESC]" is added;
// unsorted, the text is kept with its ";".
QString BuildDataStatement(const QString& sql, const QString& sort, bool descending);

// The position of the first ORDER BY clause of the text that stands outside quotes,
// comments and parentheses ("ORDER" and "BY" as whole words, BY also in fullwidth letters);
// -1 when there is none.
qsizetype FindOrderByClause(const QString& text);

// The text without its last ";" when nothing but blanks and comments follow it.
QString RemoveTrailingSemicolon(const QString& text);

// The text trimmed of white space at both ends and then of one final ";": a statement as it
// is sent when its kind refuses the ";" (a query run in the SQL window, an aggregate's inner
// statement).
QString TrimFinalSemicolon(const QString& text);

// The statement limited to its first `limitText` rows; the statement ends with a line
// break, so the closing parenthesis starts a line of its own.
QString WrapRowLimit(const QString& statement, const QString& limitText);

// "SELECT <function>(<quoted column>) FROM (<sql without its trailing ;>)"; function is
// COUNT, SUM, AVG, MAX or MIN.
QString BuildAggregateStatement(const QString& function, const QString& fieldName, const QString& sql);

// A query of the SQL window made writable: the statement with the table's ROWID added as its
// last column, and the table as written in it (the update table).
struct TWritableSelect
{
    QString statement;
    QString table;
};

// A SELECT of plain columns (or "*") from one table, without join, grouping, DISTINCT, set
// operator, hierarchy or database link, made to select ROWID too; nothing for any other
// statement, whose result cannot be written back row by row (refusal, when given, then says
// why in a sentence).
std::optional<TWritableSelect> MakeWritableSelect(const QString& sql, QString* refusal = nullptr);

// Owner "." table (split at the first ".") or a bare table name, each part quoted when it
// needs it.
QString QuoteTableName(const QString& tableName);

// The statements that write a CLOB piece by piece on servers that take no LOB binds in
// updates: the column emptied first, then the block that appends one piece. Table and column
// come quoted; lobType is CLOB or NCLOB.
QString BuildEmptyClobStatement(const QString& quotedTable, const QString& quotedColumn);
QString BuildClobAppendBlock(const QString& quotedTable, const QString& quotedColumn, const QString& lobType);
// The pieces of a UTF-16 (little-endian) text the block appends: at most 10,240 bytes each,
// never ending between the two halves of a surrogate pair.
QStringList SplitClobPieces(const QByteArray& utf16);
