#include "platform/db/sample/ddl/sampledbmssystemstats.h"

#include "platform/db/sample/ddl/sampleddlsupport.h"
#include "platform/db/sample/instance/sampleinstanceregistry.h"
#include "platform/db/sample/sampleerrors.h"

#include <QHash>

#include <cmath>

namespace sample::ddl {

namespace {

QString key(const char* sname, const char* pname)
{
    return QStringLiteral("AUXSTATS:%1:%2").arg(QLatin1String(sname), QLatin1String(pname));
}

void put(sqlite3* db, const char* sname, const char* pname, const QString& value)
{
    Sql(db, QStringLiteral("INSERT OR REPLACE INTO \"SYS$CONFIG\"(NAME, VALUE) VALUES(?, ?)"))
        .bind(1, key(sname, pname))
        .bind(2, value)
        .run();
}

QString get(sqlite3* db, const char* sname, const char* pname)
{
    Sql read(db, QStringLiteral("SELECT VALUE FROM \"SYS$CONFIG\" WHERE NAME = ?"));
    read.bind(1, key(sname, pname));
    const QString value = read.step() ? read.text(0) : QString();
    read.reset();
    return value;
}

QString number(double value)
{
    return QString::number(std::round(value * 1000) / 1000, 'g', 12);
}

// The counters a workload moves, and when it began (kept while gathering runs).
const char* const baseKey = "AUXSTATS:BASE";

} // namespace

const std::vector<AuxStat>& AuxStatDefaults()
{
    static const std::vector<AuxStat> list = {
        {"SYSSTATS_INFO", "STATUS", "'COMPLETED'", true},
        {"SYSSTATS_INFO", "DSTART", "'01-05-2026 08:30'", true},
        {"SYSSTATS_INFO", "DSTOP", "'01-05-2026 08:30'", true},
        {"SYSSTATS_INFO", "FLAGS", "1", false},
        {"SYSSTATS_MAIN", "CPUSPEEDNW", "2696.05568", false},
        {"SYSSTATS_MAIN", "IOSEEKTIM", "10", false},
        {"SYSSTATS_MAIN", "IOTFRSPEED", "4096", false},
        {"SYSSTATS_MAIN", "SREADTIM", "NULL", false},
        {"SYSSTATS_MAIN", "MREADTIM", "NULL", false},
        {"SYSSTATS_MAIN", "CPUSPEED", "NULL", false},
        {"SYSSTATS_MAIN", "MBRC", "NULL", false},
        {"SYSSTATS_MAIN", "MAXTHR", "NULL", false},
        {"SYSSTATS_MAIN", "SLAVETHR", "NULL", false},
    };
    return list;
}

bool CallSystemStats(SampleSession& session, const QString& procedure,
                     const std::vector<std::pair<QString, QVariant>>& args)
{
    const bool gather = procedure == QLatin1String("GATHER_SYSTEM_STATS");
    const QStringList names =
        gather ? QStringList{QStringLiteral("GATHERING_MODE"), QStringLiteral("INTERVAL"),
                             QStringLiteral("STATTAB"), QStringLiteral("STATID"), QStringLiteral("STATOWN")}
               : QStringList{QStringLiteral("STATTAB"), QStringLiteral("STATID"), QStringLiteral("STATOWN")};
    QHash<QString, QVariant> given;
    for (size_t i = 0; i < args.size(); ++i) {
        const QString name =
            args[i].first.isEmpty() ? names.value(static_cast<qsizetype>(i)) : args[i].first.toUpper();
        if (!names.contains(name) || given.contains(name))
            return false;
        given.insert(name, args[i].second);
    }
    // Statistics kept in a user's table are not modelled.
    if (!given.value(QStringLiteral("STATTAB")).isNull())
        throw Unimplemented(QStringLiteral("DBMS_STATS.%1 with STATTAB").arg(procedure));
    if (!session.context().isDba)
        throw OraError(20000, QStringLiteral("Insufficient privileges"));

    const QString mode =
        given.value(QStringLiteral("GATHERING_MODE"), QStringLiteral("NOWORKLOAD")).toString().toUpper();
    if (gather && mode != QLatin1String("NOWORKLOAD") && mode != QLatin1String("START") &&
        mode != QLatin1String("STOP") && mode != QLatin1String("INTERVAL"))
        throw OraError(20001, QStringLiteral("Invalid or inconsistent input values"));

    const QString now = session.database().now().toString(QStringLiteral("MM-dd-yyyy HH:mm"));
    using S = SessionStatistics;
    const S::Values totals = session.database().statistics().system();
    const qint64 nowMs = instance::NowMs();
    InDdl(session, [&](sqlite3* db) {
        if (!gather) {
            Sql(db, QStringLiteral("DELETE FROM \"SYS$CONFIG\" WHERE NAME LIKE 'AUXSTATS:%'")).run();
            return;
        }
        if (mode == QLatin1String("NOWORKLOAD")) {
            put(db, "SYSSTATS_INFO", "STATUS", QStringLiteral("COMPLETED"));
            put(db, "SYSSTATS_INFO", "DSTART", now);
            put(db, "SYSSTATS_INFO", "DSTOP", now);
            put(db, "SYSSTATS_MAIN", "CPUSPEEDNW", QStringLiteral("2735.14"));
            put(db, "SYSSTATS_MAIN", "IOSEEKTIM", QStringLiteral("9.412"));
            put(db, "SYSSTATS_MAIN", "IOTFRSPEED", QStringLiteral("4096"));
            return;
        }
        if (mode != QLatin1String("STOP")) {
            // START (and INTERVAL, which the sample ends only by STOP): the workload begins.
            put(db, "SYSSTATS_INFO", "STATUS", QStringLiteral("MANUALGATHERING"));
            put(db, "SYSSTATS_INFO", "DSTART", now);
            Sql(db, QStringLiteral("INSERT OR REPLACE INTO \"SYS$CONFIG\"(NAME, VALUE) VALUES(?, ?)"))
                .bind(1, QString::fromLatin1(baseKey))
                .bind(2, QStringLiteral("%1 %2 %3 %4")
                             .arg(nowMs)
                             .arg(totals[S::SessionLogicalReads])
                             .arg(totals[S::TableScanRowsGotten])
                             .arg(totals[S::ExecuteCount]))
                .run();
            return;
        }
        if (get(db, "SYSSTATS_INFO", "STATUS") != QLatin1String("MANUALGATHERING"))
            throw OraError(20000,
                           QStringLiteral("Unable to gather system statistics: gathering not started"));
        Sql read(db, QStringLiteral("SELECT VALUE FROM \"SYS$CONFIG\" WHERE NAME = ?"));
        read.bind(1, QString::fromLatin1(baseKey));
        const QStringList base = read.step() ? read.text(0).split(QLatin1Char(' ')) : QStringList();
        read.reset();
        const double seconds = std::max(1.0, (nowMs - base.value(0).toLongLong()) / 1000.0);
        const double reads = std::max<qint64>(0, totals[S::SessionLogicalReads] - base.value(1).toLongLong());
        const double scanned =
            std::max<qint64>(0, totals[S::TableScanRowsGotten] - base.value(2).toLongLong());
        const double executions = std::max<qint64>(0, totals[S::ExecuteCount] - base.value(3).toLongLong());
        // Figures of the workload seen: the blocks read per second give the throughput,
        // scans the multiblock count, and more work per second a faster processor.
        put(db, "SYSSTATS_INFO", "STATUS", QStringLiteral("COMPLETED"));
        put(db, "SYSSTATS_INFO", "DSTOP", now);
        put(db, "SYSSTATS_MAIN", "CPUSPEED",
            number(std::round(2400 + std::min(1000.0, executions / seconds))));
        put(db, "SYSSTATS_MAIN", "SREADTIM", number(0.4 + 0.001 * std::min(5000.0, reads / seconds)));
        put(db, "SYSSTATS_MAIN", "MREADTIM", number(1.2 + 0.001 * std::min(5000.0, scanned / seconds)));
        put(db, "SYSSTATS_MAIN", "MBRC",
            number(scanned > 0 ? std::min(128.0, std::max(8.0, scanned / 16)) : 8));
        put(db, "SYSSTATS_MAIN", "MAXTHR", number(std::round(std::max(reads, 1.0) * 8192 / seconds)));
        Sql(db, QStringLiteral("DELETE FROM \"SYS$CONFIG\" WHERE NAME = ?"))
            .bind(1, QString::fromLatin1(baseKey))
            .run();
    });
    return true;
}

} // namespace sample::ddl
