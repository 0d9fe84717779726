#pragma once

// Small one-question queries on a caller's connection. Each routine replaces the query's
// SQL text, opens it, reads the answer and closes the query again.

#include <QString>

#include <vector>

class TqzQuery;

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
