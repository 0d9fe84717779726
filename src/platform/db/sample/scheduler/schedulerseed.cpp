#include "platform/db/sample/scheduler/schedulerseed.h"

#include "platform/db/sample/ddl/sampleddlsupport.h"
#include "platform/db/sample/scheduler/schedulercatalog.h"

#include <QDateTime>

namespace sample::scheduler {

using ddl::Sql;

namespace {

struct PastRun
{
    const char* job;
    const char* jobClass;
    const char* start; // wall time in +09:00
    int seconds;       // how long it ran
    const char* status;
    int error;
    const char* info;
};

// Nightly purges of the carts, and point recalculations after completed orders.
const PastRun pastRuns[] = {
    {"TEA_PURGE_CART_JOB", "DEFAULT_JOB_CLASS", "2026-03-20 02:00:00", 3, "SUCCEEDED", 0, nullptr},
    {"TEA_PURGE_CART_JOB", "DEFAULT_JOB_CLASS", "2026-03-21 02:00:00", 2, "SUCCEEDED", 0, nullptr},
    {"TEA_PURGE_CART_JOB", "DEFAULT_JOB_CLASS", "2026-03-22 02:00:00", 4, "SUCCEEDED", 0, nullptr},
    {"TEA_PURGE_CART_JOB", "DEFAULT_JOB_CLASS", "2026-03-23 02:00:00", 3, "SUCCEEDED", 0, nullptr},
    {"TEA_PURGE_CART_JOB", "DEFAULT_JOB_CLASS", "2026-03-24 02:00:00", 10, "FAILED", 54,
     "ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired"},
    {"TEA_PURGE_CART_JOB", "DEFAULT_JOB_CLASS", "2026-03-25 02:00:00", 2, "SUCCEEDED", 0, nullptr},
    {"TEA_PURGE_CART_JOB", "DEFAULT_JOB_CLASS", "2026-03-26 02:00:00", 3, "SUCCEEDED", 0, nullptr},
    {"TEA_PURGE_CART_JOB", "DEFAULT_JOB_CLASS", "2026-03-27 02:00:00", 95, "STOPPED", 0,
     "REASON=\"Stop job called by user\""},
    {"TEA_PURGE_CART_JOB", "DEFAULT_JOB_CLASS", "2026-03-28 02:00:00", 2, "SUCCEEDED", 0, nullptr},
    {"TEA_PURGE_CART_JOB", "DEFAULT_JOB_CLASS", "2026-03-29 02:00:00", 3, "SUCCEEDED", 0, nullptr},
    {"TEA_PURGE_CART_JOB", "DEFAULT_JOB_CLASS", "2026-03-30 02:00:00", 2, "SUCCEEDED", 0, nullptr},
    {"TEA_PURGE_CART_JOB", "DEFAULT_JOB_CLASS", "2026-03-31 02:00:00", 3, "SUCCEEDED", 0, nullptr},
    {"TEA_RECALC_JOB", "TEA_BATCH_CLASS", "2026-03-28 11:12:40", 1, "SUCCEEDED", 0, nullptr},
    {"TEA_RECALC_JOB", "TEA_BATCH_CLASS", "2026-03-28 15:47:05", 1, "SUCCEEDED", 0, nullptr},
    {"TEA_RECALC_JOB", "TEA_BATCH_CLASS", "2026-03-29 10:03:51", 2, "SUCCEEDED", 0, nullptr},
    {"TEA_RECALC_JOB", "TEA_BATCH_CLASS", "2026-03-30 13:30:12", 1, "FAILED", 1476,
     "ORA-01476: divisor is equal to zero\nORA-06512: at \"TEASHOP.TEA_RECALC_POINTS\", line 3"},
    {"TEA_RECALC_JOB", "TEA_BATCH_CLASS", "2026-03-30 13:35:00", 1, "SUCCEEDED", 0, nullptr},
    {"TEA_RECALC_JOB", "TEA_BATCH_CLASS", "2026-03-31 09:58:27", 1, "SUCCEEDED", 0, nullptr},
    {"TEA_RECALC_JOB", "TEA_BATCH_CLASS", "2026-03-31 16:20:44", 45, "STOPPED", 0,
     "REASON=\"Stop job called by user\""},
    {"TEA_RECALC_JOB", "TEA_BATCH_CLASS", "2026-04-01 09:41:19", 1, "SUCCEEDED", 0, nullptr},
};

QString timestamp(const QDateTime& wall)
{
    return wall.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(".000000 +09:00");
}

QString duration(int seconds)
{
    return QStringLiteral("+00 %1:%2:%3.000000")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

void SeedRunHistory(sqlite3* db)
{
    int sid = 41;
    for (const PastRun& run : pastRuns) {
        QDateTime start =
            QDateTime::fromString(QString::fromLatin1(run.start), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        start.setTimeSpec(Qt::UTC);
        const QDateTime end = start.addSecs(run.seconds);
        Sql log(
            db,
            QStringLiteral(
                "INSERT INTO \"SYS$SCHEDLOG\"(LOG_ID, LOG_DATE, OWNER, JOB_NAME, JOB_CLASS, OPERATION, "
                "STATUS, USER_NAME, ADDITIONAL_INFO, ERROR_NO, REQ_START_DATE, ACTUAL_START_DATE, "
                "RUN_DURATION, SESSION_ID, CPU_USED, DETAILS) VALUES((SELECT COALESCE(MAX(LOG_ID), 0) + 1 "
                "FROM \"SYS$SCHEDLOG\"), ?, 'TEASHOP', ?, ?, 'RUN', ?, 'TEASHOP', ?, ?, ?, ?, ?, ?, ?, 1)"));
        log.bind(1, timestamp(end))
            .bind(2, QString::fromLatin1(run.job))
            .bind(3, QString::fromLatin1(run.jobClass))
            .bind(4, QString::fromLatin1(run.status));
        log.bind(5, run.info ? QString::fromUtf8(run.info) : QString());
        log.bind(6, static_cast<qint64>(run.error))
            .bind(7, timestamp(start))
            .bind(8, timestamp(start))
            .bind(9, duration(run.seconds))
            .bind(10, QStringLiteral("%1,%2").arg(sid).arg(1000 + sid * 7))
            .bind(11, duration(run.seconds > 2 ? 1 : 0))
            .run();
        ++sid;
    }
    // The jobs' counters and last runs agree with their log.
    Sql jobs(db, QStringLiteral(
                     "SELECT O.OBJ_ID, COUNT(*), SUM(L.STATUS = 'FAILED'), MAX(L.ACTUAL_START_DATE) FROM "
                     "\"SYS$OBJ\" O JOIN \"SYS$SCHEDLOG\" L ON L.OWNER = O.OWNER AND L.JOB_NAME = O.NAME "
                     "WHERE O.TYPE = 'JOB' GROUP BY O.OBJ_ID"));
    while (jobs.step()) {
        const qint64 id = jobs.integer(0);
        SetAttribute(db, id, QStringLiteral("RUN_COUNT"), QString::number(jobs.integer(1)));
        SetAttribute(db, id, QStringLiteral("FAILURE_COUNT"), QString::number(jobs.integer(2)));
        SetAttribute(db, id, QStringLiteral("LAST_START_DATE"), jobs.text(3));
    }
}

} // namespace sample::scheduler
