#pragma once

// A SQL*Loader control file read into what the sample database's sqlldr loads: the data
// file, the tables with their load method and field layout, and the fields' types, masks,
// NULLIF conditions and SQL strings.

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// A delimiter of the data: a string, or any run of blanks, tabs and line breaks.
struct TLoaderDelimiter
{
    QString Text;
    bool Whitespace = false;

    bool IsSet() const { return Whitespace || !Text.isEmpty(); }
};

// NULLIF or DEFAULTIF: the field (empty for the one it stands on) compared with a string or
// with blanks.
struct TLoaderCondition
{
    QString Field;
    bool NotEqual = false;
    bool Blanks = false;
    QString Value;
};

enum class TLoaderFieldType { Char, Integer, Decimal, Float, Date, Timestamp };

struct TLoaderField
{
    QString Name; // the column's name as the dictionary holds it
    bool Filler = false;
    TLoaderFieldType Type = TLoaderFieldType::Char;
    int MaxLength = 255; // in characters
    QString Mask;        // DATE or TIMESTAMP mask; empty for the session's format
    QString Timestamp;   // "TIMESTAMP", "TIMESTAMP WITH TIME ZONE", ...
    std::optional<TLoaderDelimiter> Terminator;
    std::optional<TLoaderDelimiter> Enclosure;
    QString ClosingEnclosure; // empty: the same as the opening one
    bool OptionallyEnclosed = false;
    std::optional<TLoaderCondition> NullIf;
    std::optional<TLoaderCondition> DefaultIf;
    QString SqlString;               // the column's expression; ":name" stands for a field
    std::optional<QString> Constant; // a value of the control file, not of the data
};

enum class TLoadMethod { Insert, Append, Replace, Truncate };

struct TLoaderTable
{
    QString Owner; // empty: the logon user's schema
    QString Name;
    TLoadMethod Method = TLoadMethod::Insert;
    TLoaderDelimiter Terminator;
    TLoaderDelimiter Enclosure;
    QString ClosingEnclosure;
    bool OptionallyEnclosed = false;
    bool TrailingNullCols = false;
    QList<TLoaderField> Fields;

    // "OWNER"."NAME" as the log names it.
    QString DisplayName() const;
};

struct TLoaderControl
{
    QMap<QString, QString> Options; // OPTIONS (KEY=value) with upper-case keys
    QString CharacterSet;           // upper case; empty for UTF-8
    QString DataFile;               // empty when none is named; "*" for the data after BEGINDATA
    QString RecordSeparator;        // "str" of INFILE; empty for line breaks
    QString BadFile;
    QString DiscardFile;
    std::optional<qint64> DiscardMax;
    QList<TLoaderTable> Tables;
    QString InlineData; // the text after the BEGINDATA line
};

// A control file that cannot be read: the line and what was wrong, as sqlldr reports it.
struct TLoaderControlError
{
    int Line = 0;
    QString Message;
};

// Reads the control file's text (the bytes, in UTF-8 or else the Japanese Windows code page).
// Returns the error of a malformed file.
std::optional<TLoaderControlError> ParseLoaderControl(const QByteArray& bytes, TLoaderControl& control);

// The text of bytes that are UTF-8 (a mark at the start is dropped), else of the Japanese
// Windows code page.
QString DecodeLoaderText(const QByteArray& bytes);
