#pragma once

// The tools' command lines and parameter files read as KEYWORD=value items, each tool with its
// own grammar: how many arguments stand without a keyword, whether an item holds one text or
// lists of quoted and bare pieces, which quotes come off a value, how PARFILE files nest and
// what follows each LRM message.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

// A parameter that cannot be read: the tool's own lines (LRM-..., EXP-...).
class EStandInParams : public std::runtime_error
{
public:
    explicit EStandInParams(const QString& lines)
        : std::runtime_error("parameters")
        , m_lines(lines)
    {
    }
    const QString& lines() const { return m_lines; }

private:
    QString m_lines;
};

// A value as an LRM line shows it: its first 40 characters.
QString StandInShown(const QString& text);

// One value of a parameter: the pieces of its text, each quoted or bare.
struct TStandInValue
{
    struct Piece
    {
        QString text;
        bool quoted = false; // between double quotes or backslash-quote pairs
        bool paired = false; // between backslash-quote pairs: a name whose case and dots stay
    };
    QList<Piece> pieces;

    // The text with the quotes taken off (a file name, a number, Y/N).
    QString text() const;
    // A possibly qualified name: split at the dots outside backslash-quote pairs, bare parts
    // in upper case.
    QStringList nameParts() const;
    // "[directory:]file" or REMAP_SCHEMA's "from:to": the pieces before and after the first ":"
    // outside backslash-quote pairs; false when there is none.
    bool splitAtColon(TStandInValue& before, TStandInValue& after) const;
};

struct TStandInGrammar
{
    // Arguments without "=" taken in order (tkprof's trace and output files).
    int positional = 0;
    // Only the first argument, when not empty, may stand without a keyword (exp's logon).
    bool positionalFirst = false;
    // The line for an argument without "=" beyond those; %1 is the argument.
    QString extraArgument;
    // An argument or file holds any number of items, each value a list of quoted and bare
    // pieces: "a", (a, b), "q u o t e d", \"Name\" (exp, imp, expdp, impdp). Otherwise an
    // argument is one item, blanks and commas and all.
    bool pieces = false;
    // With pieces: the keywords known (upper case) and those that take several values.
    QStringList keywords;
    QStringList lists;
    // Quote characters taken off a value written between two of the same.
    QString quotes;
    // PARFILE=file reads the file's items in its place.
    bool parFile = false;
    // How deep files may name files, and the line for one deeper; %1 is its name.
    int parFileDepth = 1;
    QString tooDeep = QStringLiteral("LRM-00123: parameter file %1 nested in a parameter file");
    // The line added after a refusal within a file; %1 is the file (empty: none).
    QString fileError;
    // How the parameter file's bytes are read (nullptr: UTF-8).
    QString (*decode)(const QByteArray&) = nullptr;
    // Lines added after each LRM line ("\n\nSQL*Loader-100: Syntax error on command-line").
    QString trailer;
};

// One KEYWORD=value item.
struct TStandInItem
{
    QString keyword;             // as written, blanks around it taken off
    QString value;               // the last value's text
    QList<TStandInValue> values; // with pieces: all its values; else the one value
    bool fromFile = false;
};

class TStandInCommandLine
{
public:
    explicit TStandInCommandLine(TStandInGrammar grammar);

    // Hands each item to `take` in order, a parameter file's items in the place of its PARFILE;
    // keeps the arguments without a keyword. Throws EStandInParams (also what `take` throws).
    void Parse(const QStringList& arguments, const std::function<void(const TStandInItem&)>& take);
    const QStringList& Positional() const { return m_positional; }

    // The LRM line with the grammar's trailer, thrown as EStandInParams.
    [[noreturn]] void Fail(const QString& line) const;

    // The values of a list "a,b" or "(a,b)", blanks taken off each; an empty one stays.
    static QStringList ListValues(const QString& value);

private:
    using Take = std::function<void(const TStandInItem&)>;

    void Item(const QString& text, bool fromFile, const Take& take);
    bool SingleValue(const QString& argument, const Take& take);
    void Pieces(const QString& text, bool fromFile, const Take& take);
    void ReadParFile(const QString& path, const Take& take);
    void SplitFile(const QString& text, const Take& take);

    TStandInGrammar m_grammar;
    QStringList m_positional;
    int m_depth = 0;
};
