#pragma once

// The tools' command lines and parameter files read as KEYWORD=value items, each tool with its
// own grammar: how many arguments stand without a keyword, which quotes come off a value,
// whether PARFILE names a file of further items and what follows each LRM message.

#include "platform/db/standins/standinparams.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

struct TStandInGrammar
{
    // Arguments without "=" taken in order (tkprof's trace and output files).
    int positional = 0;
    // The line for an argument without "=" beyond those; %1 is the argument.
    QString extraArgument;
    // Quote characters taken off a value written between two of the same.
    QString quotes;
    // PARFILE=file reads the file's items in its place; a file may not name another.
    bool parFile = false;
    // How the parameter file's bytes are read (nullptr: in the character set of NLS_LANG).
    QString (*decode)(const QByteArray&) = nullptr;
    // Lines added after each LRM line ("\n\nSQL*Loader-100: Syntax error on command-line").
    QString trailer;
};

// One KEYWORD=value item.
struct TStandInItem
{
    QString keyword; // as written, blanks around it taken off
    QString value;   // blanks and enclosing quotes taken off
    bool fromFile = false;
};

class TStandInCommandLine
{
public:
    explicit TStandInCommandLine(TStandInGrammar grammar);

    // Hands each item to `take` in order, a parameter file's items in the place of its PARFILE;
    // keeps the arguments without a keyword. An argument is one item, blanks and commas and all.
    // Throws EStandInParams (also what `take` throws).
    void Parse(const QStringList& arguments, const std::function<void(const TStandInItem&)>& take);
    const QStringList& Positional() const { return m_positional; }

    // The LRM line with the grammar's trailer, thrown as EStandInParams.
    [[noreturn]] void Fail(const QString& line) const;

    // The values of a list "a,b" or "(a,b)", blanks taken off each; an empty one stays.
    static QStringList ListValues(const QString& value);

private:
    void Take(const QString& text, bool fromFile, const std::function<void(const TStandInItem&)>& take);
    void ReadParFile(const QString& path, const std::function<void(const TStandInItem&)>& take);

    TStandInGrammar m_grammar;
    QStringList m_positional;
    bool m_inFile = false;
};
