#pragma once

#include <QString>

// How a password operand is hidden: "********" with a quoted operand keeping its quotes (what
// this program shows and saves), or the whole operand as "*" (what a server keeps of a
// statement's text).
enum class SqlSecretMask { Stars, Star };

// The text with every password operand masked: the literal after IDENTIFIED BY (and after its
// REPLACE, and the hash after IDENTIFIED BY VALUES), the password argument of
// CREATE_CREDENTIAL and the value of the PASSWORD attribute in UPDATE_CREDENTIAL and
// SET_ATTRIBUTE (and, when that argument is a variable, the literals the text sets it to).
// A literal whose text is itself such a statement (what EXECUTE IMMEDIATE runs) is masked
// within, its quoting kept. The operands are found by the SQL lexer, so every other character
// stays as it was, whoever wrote the text. A value of nothing but blanks hides no password
// and stays.
QString MaskSqlSecrets(const QString& text, SqlSecretMask style);
