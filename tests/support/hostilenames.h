#pragma once

// Object names Oracle takes only in double quotes (and two it takes bare), as the dictionary
// holds them, with the form SQL must write them in. Every road that builds SQL or a file name
// from a name is run over this one table.

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

struct HostileName
{
    enum Kind { Table, Sequence, Synonym };
    const char* Name;   // as the dictionary holds it (UTF-8)
    const char* Quoted; // as QuoteIdentifier writes it
    Kind ObjectKind;

    QString name() const { return QString::fromUtf8(Name); }
    QString quoted() const { return QString::fromUtf8(Quoted); }
    // schema.name as SQL writes it.
    QString qualified(const QString& schema) const { return schema + QLatin1Char('.') + quoted(); }
};

inline constexpr std::array<HostileName, 10> kHostileNames{{
    {"emp_lower", "\"emp_lower\"", HostileName::Table},
    {"a b", "\"a b\"", HostileName::Table},
    {"it's", "\"it's\"", HostileName::Table},
    {"社員", "社員", HostileName::Table},
    {"A.B", "\"A.B\"", HostileName::Table},
    {"X/Y", "\"X/Y\"", HostileName::Table},
    {"SELECT", "\"SELECT\"", HostileName::Table},
    {"big tbl 日本", "\"big tbl 日本\"", HostileName::Table},
    {"my \"q\" seq", "\"my \"\"q\"\" seq\"", HostileName::Sequence},
    {"syn one", "\"syn one\"", HostileName::Synonym},
}};

// The statement that creates the object in the schema (a synonym stands for the table 社員 of
// the same schema, which the table comes first to create).
inline QString HostileCreateStatement(const HostileName& h, const QString& schema)
{
    const QString target = h.qualified(schema);
    switch (h.ObjectKind) {
    case HostileName::Sequence:
        return QStringLiteral("CREATE SEQUENCE ") + target;
    case HostileName::Synonym:
        return QStringLiteral("CREATE SYNONYM ") + target + QStringLiteral(" FOR ") + schema +
               QStringLiteral(".社員");
    case HostileName::Table:
        break;
    }
    return QStringLiteral("CREATE TABLE ") + target + QStringLiteral(" (ID NUMBER(5), NOTE VARCHAR2(20))");
}

// The entries of one kind, in table order.
inline QList<HostileName> HostileEntriesOf(HostileName::Kind kind)
{
    QList<HostileName> entries;
    for (const HostileName& h : kHostileNames)
        if (h.ObjectKind == kind)
            entries << h;
    return entries;
}

// The names of one kind, in table order.
inline QStringList HostileNamesOf(HostileName::Kind kind)
{
    QStringList names;
    for (const HostileName& h : HostileEntriesOf(kind))
        names << h.name();
    return names;
}
