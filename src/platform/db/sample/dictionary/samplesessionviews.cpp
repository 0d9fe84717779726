// The views of the instance's sessions, locks, waits, shared statements and redo logs, whose
// rows come from the instance tables when the statement runs (so they show every process on
// the database as it stands), and of its memory, with fixed figures save the caches' counts.

#include "platform/db/sample/dictionary/sampledictionaryviews.h"
#include "platform/db/sample/instance/sampleinstanceviews.h"

#include <cmath>

namespace sample::dictionary {

namespace {

void addInstanceView(DictionaryRegistry& registry, const char* name, const char* columns, const char* table)
{
    QStringList names;
    for (const ColumnDef& c : Columns(columns))
        names << SqliteQuote(c.name);
    AddView(registry, name, columns,
            QStringLiteral("SELECT %1 FROM %2").arg(names.join(QStringLiteral(", ")), QLatin1String(table)),
            true);
}

QString n(double value)
{
    return QString::number(value, 'g', 15);
}

// The memory of the instance: fixed figures that fit its parameters (sga_target 1536M,
// pga_aggregate_target 512M).
void addMemoryViews(DictionaryRegistry& registry)
{
    const auto rows = [&registry](const char* name, const char* columns,
                                  const std::vector<QStringList>& cells) {
        QStringList names;
        for (const ColumnDef& c : Columns(columns))
            names << c.name;
        AddView(registry, name, columns, Rows(cells, names), true);
    };
    const auto text = [](const char* value) { return Literal(QString::fromUtf8(value)); };

    std::vector<QStringList> sga;
    for (const auto& [name, bytes] :
         {std::pair{"Fixed Size", 8898880LL}, std::pair{"Variable Size", 419430400LL},
          std::pair{"Database Buffers", 1174405120LL}, std::pair{"Redo Buffers", 7634944LL}})
        sga.push_back({text(name), n(bytes), QStringLiteral("0")});
    rows("V$SGA", "NAME V20, VALUE N, CON_ID N 12.1", sga);

    struct Pool
    {
        const char* pool;
        const char* name;
        qint64 bytes;
    };
    const Pool pools[] = {{nullptr, "fixed_sga", 8898880},
                          {nullptr, "buffer_cache", 1174405120},
                          {nullptr, "log_buffer", 7634944},
                          {"shared pool", "library cache", 52428800},
                          {"shared pool", "dictionary cache", 20971520},
                          {"shared pool", "sql area", 83886080},
                          {"shared pool", "KGLH0", 31457280},
                          {"shared pool", "free memory", 104857600},
                          {"large pool", "PX msg pool", 983040},
                          {"large pool", "free memory", 15794176},
                          {"java pool", "free memory", 16777216},
                          {"streams pool", "free memory", 8388608}};
    std::vector<QStringList> sgastat;
    for (const Pool& p : pools)
        sgastat.push_back(
            {p.pool ? text(p.pool) : QStringLiteral("NULL"), text(p.name), n(p.bytes), QStringLiteral("0")});
    rows("V$SGASTAT", "POOL V26, NAME V26, BYTES N, CON_ID N 12.1", sgastat);

    struct Stat
    {
        const char* name;
        double value;
        const char* unit;
    };
    const Stat pga[] = {{"aggregate PGA target parameter", 536870912, "bytes"},
                        {"aggregate PGA auto target", 402653184, "bytes"},
                        {"global memory bound", 107374080, "bytes"},
                        {"total PGA inuse", 157286400, "bytes"},
                        {"total PGA allocated", 209715200, "bytes"},
                        {"maximum PGA allocated", 314572800, "bytes"},
                        {"total freeable PGA memory", 20971520, "bytes"},
                        {"process count", 52, nullptr},
                        {"max processes count", 61, nullptr},
                        {"over allocation count", 0, nullptr},
                        {"bytes processed", 8589934592.0, "bytes"},
                        {"extra bytes read/written", 0, "bytes"},
                        {"cache hit percentage", 100, "percent"}};
    std::vector<QStringList> pgastat;
    for (const Stat& s : pga)
        pgastat.push_back(
            {text(s.name), n(s.value), s.unit ? text(s.unit) : QStringLiteral("NULL"), QStringLiteral("0")});
    rows("V$PGASTAT", "NAME V64, VALUE N, UNIT V12, CON_ID N 12.1", pgastat);

    // The caches: what the instance had done before the sample counts, plus what the sessions
    // of every process did since (ora_cache_stat, read when the statement runs).
    const auto counted = [](int cache, int row, int column, qint64 before) {
        return QStringLiteral("(%1 + ora_cache_stat(%2, %3, %4))")
            .arg(before)
            .arg(cache)
            .arg(row)
            .arg(column);
    };
    const auto ratio = [](const QString& part, const QString& whole) {
        return QStringLiteral("(CASE WHEN %2 = 0 THEN 1 ELSE %1 * 1.0 / %2 END)").arg(part, whole);
    };
    std::vector<QStringList> library;
    const std::pair<const char*, qint64> namespaces[] = {
        {"SQL AREA", 184320}, {"TABLE/PROCEDURE", 96256}, {"BODY", 20480}, {"TRIGGER", 4096},
        {"INDEX", 8192},      {"CLUSTER", 2048},          {"PIPE", 0},     {"JAVA SOURCE", 16}};
    int space = 0;
    for (const auto& [name, gets] : namespaces) {
        const qint64 pins = gets * 3;
        const QString getCount = counted(0, space, 0, gets);
        const QString getHits = counted(0, space, 1, gets - gets / 50);
        const QString pinCount = counted(0, space, 2, pins);
        const QString pinHits = counted(0, space, 3, pins - pins / 40);
        library.push_back({text(name), getCount, getHits, ratio(getHits, getCount), pinCount, pinHits,
                           ratio(pinHits, pinCount), counted(0, space, 4, gets / 500),
                           counted(0, space, 5, gets / 1000), QStringLiteral("0")});
        ++space;
    }
    rows("V$LIBRARYCACHE",
         "NAMESPACE V64, GETS N, GETHITS N, GETHITRATIO N, PINS N, PINHITS N, PINHITRATIO N, RELOADS N,"
         "INVALIDATIONS N, CON_ID N 12.1",
         library);

    std::vector<QStringList> rowcache;
    const std::pair<const char*, qint64> caches[] = {
        {"dc_objects", 120000},         {"dc_users", 80000},    {"dc_tablespaces", 40000},
        {"dc_segments", 30000},         {"dc_sequences", 2000}, {"dc_histogram_defs", 60000},
        {"dc_rollback_segments", 15000}};
    int entry = 0;
    for (const auto& [name, gets] : caches) {
        rowcache.push_back({text(name), n(gets / 100), counted(1, entry, 0, gets),
                            counted(1, entry, 1, gets / 200), counted(1, entry, 2, gets / 5000),
                            QStringLiteral("0")});
        ++entry;
    }
    rows("V$ROWCACHE", "PARAMETER V32, COUNT N, GETS N, GETMISSES N, MODIFICATIONS N, CON_ID N 12.1",
         rowcache);

    // Advice: about ten sizes around the current one.
    const double factors[] = {0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 1.2, 1.4, 1.6, 1.8, 2.0};
    std::vector<QStringList> shared, cache, pgaAdvice;
    for (double f : factors) {
        const double saved = 1.0 - 0.08 * (1.0 - std::min(f, 1.2)) * 2;
        shared.push_back({n(400 * f), n(f), n(int(120 * f)), n(int(9000 * f)), n(int(5400 * saved)),
                          n(std::round(saved * 10000) / 10000), n(int(60 / f)),
                          n(std::round(1 / f * 100) / 100), n(int(1200000 * saved)), QStringLiteral("0")});
        const double reads = f >= 1 ? 1.0 - 0.05 * (f - 1) : 1.0 + 1.5 * (1 - f);
        cache.push_back({QStringLiteral("3"), text("DEFAULT"), QStringLiteral("8192"), text("ON"),
                         n(1120 * f), n(f), n(int(137900 * f)), n(std::round(reads * 10000) / 10000),
                         n(int(250000 * reads)), QStringLiteral("0")});
        const double hit = std::min(100.0, 78 + 22 * std::min(f, 1.0) + 2 * (f - 1 > 0 ? f - 1 : 0));
        pgaAdvice.push_back({n(536870912 * f), n(f), text("ON"), n(8589934592.0),
                             n(f < 1 ? 2147483648.0 * (1 - f) : 0), n(std::round(hit)), n(f < 0.7 ? 3 : 0),
                             QStringLiteral("0")});
    }
    rows("V$SHARED_POOL_ADVICE",
         "SHARED_POOL_SIZE_FOR_ESTIMATE N, SHARED_POOL_SIZE_FACTOR N, ESTD_LC_SIZE N, ESTD_LC_MEMORY_OBJECTS "
         "N,"
         "ESTD_LC_TIME_SAVED N, ESTD_LC_TIME_SAVED_FACTOR N, ESTD_LC_LOAD_TIME N, ESTD_LC_LOAD_TIME_FACTOR N,"
         "ESTD_LC_MEMORY_OBJECT_HITS N, CON_ID N 12.1",
         shared);
    rows("V$DB_CACHE_ADVICE",
         "ID N, NAME V20, BLOCK_SIZE N, ADVICE_STATUS V3, SIZE_FOR_ESTIMATE N, SIZE_FACTOR N,"
         "BUFFERS_FOR_ESTIMATE N, ESTD_PHYSICAL_READ_FACTOR N, ESTD_PHYSICAL_READS N, CON_ID N 12.1",
         cache);
    rows("V$PGA_TARGET_ADVICE",
         "PGA_TARGET_FOR_ESTIMATE N, PGA_TARGET_FACTOR N, ADVICE_STATUS V3, BYTES_PROCESSED N,"
         "ESTD_EXTRA_BYTES_RW N, ESTD_PGA_CACHE_HIT_PERCENTAGE N, ESTD_OVERALLOC_COUNT N, CON_ID N 12.1",
         pgaAdvice);
}

} // namespace

void RegisterSessionViews(DictionaryRegistry& registry)
{
    namespace v = instance::views;
    addInstanceView(registry, "V$SESSION", v::session, "QS_SESSION");
    addInstanceView(registry, "V$PROCESS", v::process, "QS_PROCESS");
    addInstanceView(registry, "V$LOCK", v::lock, "QS_LOCK");
    addInstanceView(registry, "V$LOCKED_OBJECT", v::lockedObject, "QS_LOCKED_OBJECT");
    addInstanceView(registry, "V$SESSION_WAIT", v::sessionWait, "QS_SESSION_WAIT");
    addInstanceView(registry, "V$SQL", v::sql, "QS_SQL");
    addInstanceView(registry, "V$SQLAREA", v::sqlArea, "QS_SQLAREA");
    addInstanceView(registry, "V$SQLTEXT", v::sqlText, "QS_SQLTEXT");
    addInstanceView(registry, "V$SQLTEXT_WITH_NEWLINES", v::sqlText, "QS_SQLTEXT");
    addInstanceView(registry, "V$OPEN_CURSOR", v::openCursor, "QS_OPEN_CURSOR");
    addInstanceView(registry, "V$LOG", v::log, "QS_LOG");
    addInstanceView(registry, "V$LOGFILE", v::logFile, "QS_LOGFILE");
    addMemoryViews(registry);
}

} // namespace sample::dictionary
