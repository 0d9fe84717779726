#pragma once

#include <QByteArray>
#include <QString>

// The text codec of an Oracle client character set name: AL32UTF8 and UTF8 give "UTF-8",
// JA16SJIS* "Shift_JIS", JA16EUC* "EUC-JP" (in any case); anything else gives "UTF-8".
QByteArray CodecOfOracleCharset(const QString& charset);

// The codec of an NLS_LANG value (language_territory.charset), for the text a tool writes and
// reads under it; a value without a character set gives "UTF-8".
QByteArray ToolCharsetOfNlsLang(const QString& nlsLang);

// Oracle's number of a client character set (its NLS_CHARSET_ID, which an export dump's header
// holds) and the name of a number; 0 and an empty name for one not known here.
int OracleCharsetId(const QString& charset);
QString OracleCharsetName(int id);
