#pragma once

#include "common/qzreg.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

// Common text, number, quoting and file-name routines.

// The name in double quotes, inner double quotes doubled, unless it is a plain upper-case
// name or already one well-formed quoted name. A name that is quoted this way can never
// change the statement it is put into.
QString QuoteIdentifier(const QString& name);
// The name that QuoteIdentifier(name) puts into a statement, as the dictionary then holds it:
// a well-formed quoted name that QuoteIdentifier keeps without its quotes (inner doubled quotes
// made single), any other name as it stands.
QString NameAsHeld(const QString& name);
// A database link's name: its global name's parts between "." and "@" each through
// QuoteIdentifier, the separators kept (LINK.WORLD stays LINK.WORLD).
QString QuoteLinkName(const QString& name);
// The text between single quotes with every single quote inside doubled.
QString QuoteLiteral(const QString& text);

// The text without tabs, line feeds, carriage returns and blanks at both ends (only these
// four characters; a fullwidth blank or a form feed stays).
QString TrimWhiteSpace(const QString& text);
// The text without blanks and control characters (U+0000 to U+0020) at both ends.
QString TrimBlanksAndControls(const QString& text);
// Passwords written as the operand of IDENTIFIED BY: blanks and control characters only (a
// loaded account's or link's placeholder among them) count as none, and Oracle passwords
// cannot hold a double quote.
bool IsBlankPassword(const QString& password);
bool IsValidPassword(const QString& password);
// Characters first to last, 1-based and both included (fewer when the text ends sooner).
QString CopyRange(const QString& text, int first, int last);
bool StrInArray(const QString& text, const QStringList& array);
// exact: as StrInArray; otherwise whether a non-empty element occurs in the text.
bool ContainsAnyStr(const QString& text, const QStringList& array, bool exact);
// 1-based byte position of sub in text (both in the ANSI code page) at or after offset; 0
// when not found. A match never starts on the second byte of a double-byte character.
int AnsiPosEx(const QByteArray& sub, const QByteArray& text, int offset = 1);
// Bytes in the Japanese double-byte code page: 1 for printable ASCII and halfwidth katakana,
// 2 for any other character.
int GetByteWidth(const QString& text);
// The UTF-16LE bytes as upper-case hex; with byteCount >= 0 cut or zero-padded to it first.
QString UnicodeToHex(const QString& text, int byteCount = -1);
// Halfwidth letters, digits, symbols and katakana to fullwidth, and back.
QString ToFullWidth(const QString& text);
QString ToHalfWidth(const QString& text);

// The size shown beside a column's data type, from the dictionary's DATA_LENGTH,
// DATA_PRECISION, DATA_SCALE and CHAR_LENGTH (null QVariants for NULL), CHAR_USED and the
// session's NLS_LENGTH_SEMANTICS.
QString FormatColumnSize(const QString& dataType, const QVariant& dataLength, const QVariant& dataPrecision,
                         const QVariant& dataScale, const QVariant& charLength, const QString& charUsed,
                         const QString& semantics);

// Conversions of a field value: the default for NULL (a null QVariant of some type) or when
// it does not convert; an empty (invalid) QVariant gives 0.
double VarToFloatDef(const QVariant& value, double defaultValue);
int VarToIntDef(const QVariant& value, int defaultValue);
TDateTime VarToDateTimeDef(const QVariant& value, TDateTime defaultValue);

// The stored WHERE conditions of an object's data page (at most 20, newest first).
void LoadWhereHistory(const QString& owner, const QString& objectName, QStringList& list);
// Raises ETextFileError when the file cannot be written.
void SaveWhereHistory(const QString& owner, const QString& objectName, const QStringList& list);

// Whether a line of the work folder's file fileName (read in the text-file encoding) holds
// text, without regard to case; a file that cannot be read holds nothing.
bool SQLLogFileContains(const QString& fileName, const QString& text);

// The name itself when no such file exists, else the first free name with a two-digit (or
// longer) counter before the extension: emp.sql, emp01.sql, ... emp99.sql, emp100.sql ...
QString GetUniqueFileName(const QString& fileName);
// Deletes the empty lines when the script option asks for it.
void RemoveEmptyLines(QStringList& lines);
// The existing folder followed by "/"; empty when it does not exist.
QString AddTrailingBackslash(const QString& path);

// The text without / * ? \ : < > " |
QString CleanFileName(const QString& text);
// Whether the name's extension is one of the file kinds whose names save dialogs keep.
bool HasKnownFileExt(const QString& fileName);
// Owner "." name, each through QuoteIdentifier when quote; empty when the name is blank.
QString MakeQualifiedName(const QString& owner, const QString& name, bool quote);
// Whether the text is a 32-bit integer (leading blanks, a sign, decimal or "$"/"0x" hex).
bool IsIntegerStr(const QString& text);

// flag: whether the system is at least Windows Vista (major version 6); without the flag:
// whether it is exactly major version 6. Other systems count as current ones: true with the
// flag, false without.
bool TestWindowsVersion(bool flag);
