#pragma once

// Small one-question queries on a caller's connection. Each routine replaces the query's
// SQL text, opens it, reads the answer and closes the query again.

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <utility>
#include <vector>

class TqzField;
class TqzParam;
class TqzQuery;

// Sets a bind value as the Oracle client takes text: a wide string from client 9.0 on.
void SetClientString(TqzParam& param, const QString& value);
// Sets a bind value as a wide string or a narrow one.
void SetBindString(TqzParam& param, const QString& value, bool wide);
// Binds the values to the query's parameters in order; a parameter past the last value is
// left NULL.
void BindInOrder(TqzQuery& query, const QStringList& values, bool wide);

// The text of a LONG column as the Oracle client hands it over: a client before 10 gives the
// raw bytes of UTF-16 big-endian text (decoded, and trimmed of blanks and control characters
// at both ends); from client 10 on the text as fetched, untouched.
// A NULL value gives an empty text.
QString ClientLongText(const TqzField& field);

// One named bind value of a dictionary statement.
using TqzDictionaryBind = std::pair<const char*, QString>;

// Runs a dictionary statement on the caller's query: the query is closed, takes the text
// with parameter creation on (the same text again keeps the prepared statement), gets each
// name as a bind value (SetClientString) and is opened. Names never go into the text
// itself, so no name can change the statement. Database errors pass to the caller; the
// query stays open on the result.
void OpenDictionaryQuery(TqzQuery& query, const QString& sql, std::initializer_list<TqzDictionaryBind> binds);
// The same with the values bound to the statement's parameters in order.
void OpenDictionaryQuery(TqzQuery& query, const QString& sql, const QStringList& values);
// The same, each value wide or narrow as a session's own client takes text.
void OpenDictionaryQuery(TqzQuery& query, const QString& sql, const QStringList& values, bool wide);

// The same, true when the result has a row.
bool DictionaryHasRow(TqzQuery& query, const QString& sql, std::initializer_list<TqzDictionaryBind> binds);

// A word and its size in bytes in the database character set.
struct TGetStrByte
{
    QString sValue;
    int iByte = 0;
};

// The first 19 bytes of name in the database character set, trimmed (a character cut in
// the middle comes back as a blank). Database errors pass to the caller.
QString TruncateTmpTableName(const QString& name, TqzQuery* query);

// The session's NLS_LENGTH_SEMANTICS ("BYTE" or "CHAR"); empty on any error.
QString GetNLSLengthSemantics(TqzQuery* query);

// True when the database manages undo itself (UNDO_MANAGEMENT = AUTO), or when the
// parameter is not found; with warn, says so in a warning box. Database errors pass to the
// caller.
bool CheckAutoUndo(TqzQuery* query, bool warn);

// Fills iByte of items[0..highIndex] in one statement; false without a query when
// highIndex is negative. Database errors pass to the caller.
bool GetWordByteSizes(TqzQuery* query, std::vector<TGetStrByte>& items, int highIndex);
