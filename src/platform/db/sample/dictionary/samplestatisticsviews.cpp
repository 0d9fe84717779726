// V$STATNAME, V$SESSTAT, V$MYSTAT and V$SYSSTAT: the session counters of the database. The
// values (and the live sessions) are read by functions when the statement runs, so a cached
// translation still shows them as they stand.

#include "platform/db/sample/dictionary/sampledictionaryviews.h"
#include "platform/db/sample/samplefunctions.h"
#include "platform/db/sample/stats/samplestatistics.h"

namespace sample::dictionary {

namespace {

// Oracle's STAT_ID: a hash of the name, the same in every database.
qint64 statId(const char* name)
{
    quint32 h = 2166136261u;
    for (const char* p = name; *p; ++p)
        h = (h ^ static_cast<unsigned char>(*p)) * 16777619u;
    return h;
}

// The statistics as VALUES rows: STATISTIC#, NAME, CLASS, STAT_ID.
QString definitions()
{
    QStringList tuples;
    for (const auto& d : SessionStatistics::definitions())
        tuples << QStringLiteral("(%1, %2, %3, %4)")
                      .arg(d.number)
                      .arg(Literal(QString::fromLatin1(d.name)))
                      .arg(d.statClass)
                      .arg(statId(d.name));
    return QStringLiteral("(VALUES %1)").arg(tuples.join(QStringLiteral(", ")));
}

} // namespace

void RegisterStatisticsViews(DictionaryRegistry& registry)
{
    const char* sessionColumns = "SID N, STATISTIC# N, VALUE N, CON_ID N 12.1";
    AddDynamicView(
        registry, "V$STATNAME", "STATISTIC# N, NAME V64, CLASS N, STAT_ID N 10.1, CON_ID N 12.1",
        [](SampleDatabase&, const SessionContext& s) {
            return QStringLiteral(
                       "SELECT D.column1 AS \"STATISTIC#\", D.column2 AS NAME, D.column3 AS CLASS, "
                       "D.column4 AS STAT_ID, %1 AS CON_ID FROM %2 AS D")
                .arg(s.containerId)
                .arg(definitions());
        },
        true);
    AddDynamicView(
        registry, "V$SESSTAT", sessionColumns,
        [](SampleDatabase&, const SessionContext& s) {
            return QStringLiteral(
                       "SELECT S.N AS SID, D.column1 AS \"STATISTIC#\", ora_stat_value(S.N, D.column1) AS "
                       "VALUE, "
                       "%1 AS CON_ID FROM (WITH RECURSIVE \"$S\"(N) AS (SELECT ora_stat_sid(0) UNION ALL "
                       "SELECT ora_stat_sid(N) FROM \"$S\" WHERE N IS NOT NULL) SELECT N FROM \"$S\" "
                       "WHERE N IS NOT NULL) AS S, %2 AS D")
                .arg(s.containerId)
                .arg(definitions());
        },
        true);
    AddDynamicView(
        registry, "V$MYSTAT", sessionColumns,
        [](SampleDatabase&, const SessionContext& s) {
            return QStringLiteral(
                       "SELECT %1 AS SID, D.column1 AS \"STATISTIC#\", ora_stat_value(%1, D.column1) AS "
                       "VALUE, %2 AS CON_ID FROM %3 AS D")
                .arg(s.sid)
                .arg(s.containerId)
                .arg(definitions());
        },
        true);
    AddDynamicView(
        registry, "V$SYSSTAT", "STATISTIC# N, NAME V64, CLASS N, VALUE N, STAT_ID N 10.1, CON_ID N 12.1",
        [](SampleDatabase&, const SessionContext& s) {
            return QStringLiteral(
                       "SELECT D.column1 AS \"STATISTIC#\", D.column2 AS NAME, D.column3 AS CLASS, "
                       "ora_stat_value(NULL, D.column1) AS VALUE, D.column4 AS STAT_ID, %1 AS CON_ID "
                       "FROM %2 AS D")
                .arg(s.containerId)
                .arg(definitions());
        },
        true);
}

} // namespace sample::dictionary
