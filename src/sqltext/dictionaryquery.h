#pragma once

#include <QString>

#include <initializer_list>
#include <utility>

class TqzQuery;

// One named bind value of a dictionary statement.
using TqzDictionaryBind = std::pair<const char*, QString>;

// Runs a dictionary statement of the SQL text services on the caller's query: the query is
// closed, takes the text with parameter creation on, gets each name as a bind value (a wide
// string for an Oracle client from 9.0 on, as the client needs it) and is opened. Names never
// go into the text itself, so no name can change the statement. Database errors pass to the
// caller; the query stays open on the result.
void OpenDictionaryQuery(TqzQuery& query, const QString& sql, std::initializer_list<TqzDictionaryBind> binds);

// The same, true when the result has a row.
bool DictionaryHasRow(TqzQuery& query, const QString& sql, std::initializer_list<TqzDictionaryBind> binds);
