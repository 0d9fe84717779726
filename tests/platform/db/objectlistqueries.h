#pragma once

// The object window's list queries as the program sends them (the generic object lists and
// the type-specific lists), for the dictionary tests. Written out here on their own; the
// browser tests check that the object window builds exactly these texts.

#include <QString>

namespace dbtest {

struct ListQuery
{
    int dbVer = 190000;     // major*10000 + minor*100 + patch
    int dbVerEx = 19000000; // major*1000000 + minor*10000 + patch*100 + fourth
    bool dbaMode = false;
    QString ownerCondition = QStringLiteral("LIKE '%'");
    QString name = QStringLiteral("'%'"); // quoted pattern
};

QString QuotedPattern(const QString& pattern);

QString GenericAllTypes(const ListQuery& q);                            // query A
QString GenericTableOrView(const ListQuery& q, const QString& type);    // query B
QString GenericIndexOrTrigger(const ListQuery& q, const QString& type); // query C
QString GenericOther(const ListQuery& q, const QString& type);          // query D
// The type-specific list of TABLE, INDEX, TRIGGER, SEQUENCE, CLUSTER, SYNONYM, MATERIALIZED
// VIEW, MATERIALIZED VIEW LOG, REFRESH GROUP, DATABASE LINK or CONSTRAINT.
QString TypeSpecific(const ListQuery& q, const QString& type, bool fragmentation = false);

} // namespace dbtest
