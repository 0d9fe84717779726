// The standard dictionary views: Oracle's names and columns over the catalog tables.
// Families (ALL_, DBA_, USER_, CDB_) share one body; ALL_ adds the visibility rule, USER_
// keeps the user's own rows and drops the owner column, DBA_ and CDB_ need the dictionary
// privilege.

#include "platform/db/sample/dictionary/samplecatalog.h"
#include "platform/db/sample/dictionary/sampledictionaryviews.h"
#include "platform/db/sample/sampledatabase.h"
#include "platform/db/sample/sampleerrors.h"
#include "platform/db/sample/samplefunctions.h"
#include "platform/db/sample/scheduler/schedulerviews.h"

namespace sample {

namespace dictionary {

std::vector<ColumnDef> Columns(const char* columnList)
{
    // "NAME TYPE [since], ..." with TYPE V<n> (VARCHAR2), C<n> (CHAR), N (NUMBER), D (DATE), L (LONG),
    // Z (TIMESTAMP WITH TIME ZONE), I (INTERVAL DAY TO SECOND).
    std::vector<ColumnDef> out;
    for (const QString& item : QString::fromLatin1(columnList).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = item.simplified().split(QLatin1Char(' '));
        ColumnDef c;
        c.name = parts.value(0);
        const QString t = parts.value(1);
        if (t.startsWith(QLatin1Char('V'))) {
            c.type = SqlType::varchar2(t.mid(1).toInt());
        } else if (t.startsWith(QLatin1Char('C'))) {
            c.type = SqlType::charType(t.mid(1).toInt());
        } else if (t == QLatin1String("D")) {
            c.type = SqlType::date();
        } else if (t == QLatin1String("Z")) {
            c.type = SqlType::date();
            c.type.type = qzdb::OraType::TimestampTz;
            c.type.byteSize = 13;
            c.type.scale = 6;
        } else if (t == QLatin1String("I")) {
            c.type = SqlType::date();
            c.type.type = qzdb::OraType::IntervalDS;
            c.type.byteSize = 11;
            c.type.precision = 9;
            c.type.scale = 6;
        } else if (t == QLatin1String("L")) {
            c.type = SqlType::varchar2(0);
            c.type.type = qzdb::OraType::Long;
        } else {
            c.type = SqlType::number();
        }
        c.since = parts.value(2);
        out.push_back(c);
    }
    return out;
}

QString Literal(const QString& text)
{
    return text.isNull() ? QStringLiteral("NULL") : SqlLiteral(text);
}

QString SelectList(const std::vector<ColumnDef>& columns, const QString& alias, bool withOwner,
                   const QString& ownerColumn)
{
    QStringList names;
    for (const ColumnDef& c : columns)
        if (withOwner || c.name != ownerColumn)
            names << alias + QLatin1Char('.') + SqliteQuote(c.name);
    return names.join(QStringLiteral(", "));
}

std::vector<ColumnDef> WithoutOwner(const std::vector<ColumnDef>& columns, const QString& ownerColumn)
{
    std::vector<ColumnDef> out;
    for (const ColumnDef& c : columns)
        if (c.name != ownerColumn)
            out.push_back(c);
    return out;
}

void AddFamily(DictionaryRegistry& registry, const Family& f)
{
    const std::vector<ColumnDef> columns = Columns(f.columns);
    const QString owner = QString::fromLatin1(f.ownerColumn);
    const QString base = QString::fromLatin1(f.name);
    const QString inner = QString::fromUtf8(f.inner);
    const QString since = QString::fromLatin1(f.since);
    const QString objectColumn = f.objectColumn ? QString::fromLatin1(f.objectColumn) : QString();

    if (!f.userOnly && !f.noAll) {
        DictionaryView all;
        all.name = QStringLiteral("ALL_") + base;
        all.columns = columns;
        all.since = since;
        const QString any = f.anyPrivilege ? QString::fromLatin1(f.anyPrivilege) : QString();
        all.bodyFor = [columns, owner, inner, objectColumn, any](SampleDatabase&, const SessionContext& s) {
            const QString user = SqlLiteral(s.userName);
            QString visible = QStringLiteral("X.%1 = %2 OR X.%1 = 'PUBLIC'").arg(SqliteQuote(owner), user);
            if (s.isDba)
                visible = QStringLiteral("1");
            else if (!objectColumn.isEmpty())
                visible +=
                    QStringLiteral(" OR X.%1 IN (SELECT OBJ_ID FROM \"SYS$TABPRIV\" WHERE GRANTEE IN (%2))")
                        .arg(SqliteQuote(objectColumn), EnabledNamesSql(s));
            if (!s.isDba && !any.isEmpty())
                visible +=
                    QStringLiteral(" OR EXISTS (SELECT 1 FROM \"SYS$SYSPRIV\" WHERE PRIVILEGE = %1 AND "
                                   "GRANTEE IN (%2))")
                        .arg(SqlLiteral(any), EnabledNamesSql(s));
            return QStringLiteral("SELECT %1 FROM (%2) AS X WHERE %3")
                .arg(SelectList(columns, QStringLiteral("X"), true, owner), inner, visible);
        };
        registry.add(all);
    }
    if (!f.userOnly) {
        DictionaryView dba;
        dba.name = QStringLiteral("DBA_") + base;
        dba.columns = columns;
        dba.since = since;
        dba.privileged = true;
        dba.body = QStringLiteral("SELECT %1 FROM (%2) AS X")
                       .arg(SelectList(columns, QStringLiteral("X"), true, owner), inner);
        registry.add(dba);

        if (f.cdb) {
            DictionaryView cdb = dba;
            cdb.name = QStringLiteral("CDB_") + base;
            cdb.since = VersionAtLeast(since, QStringLiteral("12.1")) ? since : QStringLiteral("12.1");
            ColumnDef con;
            con.name = QStringLiteral("CON_ID");
            con.type = SqlType::number();
            cdb.columns.push_back(con);
            cdb.body = QString();
            cdb.bodyFor = [columns, owner, inner](SampleDatabase&, const SessionContext& s) {
                return QStringLiteral("SELECT %1, %2 AS \"CON_ID\" FROM (%3) AS X")
                    .arg(SelectList(columns, QStringLiteral("X"), true, owner))
                    .arg(s.containerId)
                    .arg(inner);
            };
            registry.add(cdb);
        }
    }

    DictionaryView user;
    user.name = QStringLiteral("USER_") + base;
    user.columns = f.userKeepsOwner ? columns : WithoutOwner(columns, owner);
    user.since = since;
    const bool keep = f.userKeepsOwner;
    user.bodyFor = [columns, owner, inner, keep](SampleDatabase&, const SessionContext& s) {
        return QStringLiteral("SELECT %1 FROM (%2) AS X WHERE X.%3 = %4")
            .arg(SelectList(columns, QStringLiteral("X"), keep, owner), inner, SqliteQuote(owner),
                 SqlLiteral(s.userName));
    };
    registry.add(user);
}

void AddView(DictionaryRegistry& registry, const char* name, const char* columns, const QString& body,
             bool privileged, const char* since)
{
    DictionaryView v;
    v.name = QString::fromLatin1(name);
    v.columns = Columns(columns);
    v.body = body;
    v.privileged = privileged;
    v.since = QString::fromLatin1(since);
    registry.add(v);
}

void AddDynamicView(DictionaryRegistry& registry, const char* name, const char* columns,
                    std::function<QString(SampleDatabase&, const SessionContext&)> body, bool privileged,
                    const char* since)
{
    DictionaryView v;
    v.name = QString::fromLatin1(name);
    v.columns = Columns(columns);
    v.bodyFor = std::move(body);
    v.privileged = privileged;
    v.since = QString::fromLatin1(since);
    registry.add(v);
}

QString Rows(const std::vector<QStringList>& rows, const QStringList& names)
{
    // A SELECT of literal rows with named columns; no rows gives an empty result.
    QStringList selects;
    for (const QStringList& row : rows) {
        QStringList cells;
        for (int i = 0; i < names.size(); ++i)
            cells << row.value(i) + QStringLiteral(" AS ") + SqliteQuote(names[i]);
        selects << QStringLiteral("SELECT ") + cells.join(QStringLiteral(", "));
    }
    if (selects.isEmpty()) {
        QStringList cells;
        for (const QString& n : names)
            cells << QStringLiteral("NULL AS ") + SqliteQuote(n);
        return QStringLiteral("SELECT ") + cells.join(QStringLiteral(", ")) + QStringLiteral(" WHERE 0");
    }
    return selects.join(QStringLiteral(" UNION ALL "));
}

} // namespace dictionary

void RegisterDictionaryViews(DictionaryRegistry& registry)
{
    dictionary::RegisterObjectViews(registry);
    dictionary::RegisterSecurityViews(registry);
    dictionary::RegisterInstanceViews(registry);
    dictionary::RegisterSchemaViews(registry);
    dictionary::RegisterStorageViews(registry);
    dictionary::RegisterProgramViews(registry);
    dictionary::RegisterStatisticsViews(registry);
    dictionary::RegisterBaseTableViews(registry);
    dictionary::RegisterInMemoryViews(registry);
    scheduler::RegisterSchedulerViews(registry);
    dictionary::RegisterSessionViews(registry);
    dictionary::RegisterMonitorViews(registry);
}

} // namespace sample
