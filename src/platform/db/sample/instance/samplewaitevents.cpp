#include "platform/db/sample/instance/samplewaitevents.h"

#include "platform/db/sample/instance/sampleinstanceregistry.h"
#include "platform/db/sample/samplesession.h"

#include <cstring>

namespace sample::instance {

namespace {

struct WaitClass
{
    const char* name;
    qint64 id;
};

// Oracle's wait classes with their numbers and ids.
const WaitClass waitClasses[] = {{"Other", 1893977003},         {"Application", 4217450380},
                                 {"Configuration", 3290255840}, {"Administrative", 4166625743},
                                 {"Concurrency", 3875070507},   {"Commit", 3386400367},
                                 {"Idle", 2723168908},          {"Network", 2000153315},
                                 {"User I/O", 1740759767},      {"System I/O", 4108307767}};

} // namespace

const std::vector<WaitEvent>& WaitEvents()
{
    static const std::vector<WaitEvent> list = {
        {"null event", nullptr, nullptr, nullptr, "Other", ""},
        {"pmon timer", "duration", nullptr, nullptr, "Idle", ""},
        {"rdbms ipc message", "timeout", nullptr, nullptr, "Idle", ""},
        {"smon timer", "sleep time", "failed", nullptr, "Idle", ""},
        {"enqueue", "name|mode", "id1", "id2", "Other", ""},
        {"enq: PW - flush prewarm buffers", "name|mode", "0", "0", "Application", "10.1"},
        {"enq: RO - contention", "name|mode", "2", "0", "Application", "10.1"},
        {"enq: RO - fast object reuse", "name|mode", "2", "0", "Application", "10.1"},
        {"enq: KO - fast object checkpoint", "name|mode", "2", "0", "Application", "10.1"},
        {"enq: TM - contention", "name|mode", "object #", "table/partition", "Application", "10.1"},
        {"enq: TX - row lock contention", "name|mode", "usn<<16 | slot", "sequence", "Application", "10.1"},
        {"enq: TX - index contention", "name|mode", "usn<<16 | slot", "sequence", "Concurrency", "10.1"},
        {"buffer busy waits", "file#", "block#", "class#", "Concurrency", ""},
        {"latch: shared pool", "address", "number", "tries", "Concurrency", "10.1"},
        {"library cache lock", "handle address", "lock address", "100*mode+namespace", "Concurrency", ""},
        {"log file sync", "buffer#", "sync scn", nullptr, "Commit", ""},
        {"log file parallel write", "files", "blocks", "requests", "System I/O", ""},
        {"db file sequential read", "file#", "block#", "blocks", "User I/O", ""},
        {"db file scattered read", "file#", "block#", "blocks", "User I/O", ""},
        {"direct path read", "file number", "first dba", "block cnt", "User I/O", ""},
        {"SQL*Net message to client", "driver id", "#bytes", nullptr, "Network", ""},
        {"SQL*Net more data to client", "driver id", "#bytes", nullptr, "Network", ""},
        {"SQL*Net message from client", "driver id", "#bytes", nullptr, "Idle", ""},
    };
    return list;
}

int WaitClassNumber(const char* waitClass)
{
    for (int i = 0; i < static_cast<int>(std::size(waitClasses)); ++i)
        if (std::strcmp(waitClasses[i].name, waitClass) == 0)
            return i;
    return 0;
}

qint64 WaitClassId(const char* waitClass)
{
    return waitClasses[WaitClassNumber(waitClass)].id;
}

qint64 EventId(const char* name)
{
    quint32 h = 2166136261u;
    for (const char* p = name; *p; ++p)
        h = (h ^ static_cast<unsigned char>(*p)) * 16777619u;
    return h;
}

std::vector<std::vector<QVariant>> SystemEventRows(SampleSession& session)
{
    using S = SessionStatistics;
    SampleDatabase& db = session.database();
    const S::Values totals = db.statistics().system();
    const auto [lockWaits, lockMicros] = db.registry().rowLockWaits();
    // Waits whose counts follow the work done: a round trip per call, a log write per commit,
    // a multiblock read per hundred rows scanned; the row lock waits as they happened.
    const std::pair<const char*, std::pair<qint64, qint64>> waits[] = {
        {"enq: TX - row lock contention", {lockWaits, lockMicros}},
        {"log file sync", {totals[S::UserCommits], totals[S::UserCommits] * 850}},
        {"log file parallel write", {totals[S::UserCommits], totals[S::UserCommits] * 420}},
        {"db file scattered read",
         {totals[S::TableScanRowsGotten] / 100, totals[S::TableScanRowsGotten] * 3}},
        {"SQL*Net message to client", {totals[S::Roundtrips], totals[S::Roundtrips] * 2}},
        {"SQL*Net message from client", {totals[S::Roundtrips], totals[S::Roundtrips] * 5000}},
    };
    const int containerId = session.context().containerId;
    std::vector<std::vector<QVariant>> rows;
    for (const auto& [name, counts] : waits) {
        const auto [total, micros] = counts;
        if (total <= 0)
            continue;
        const WaitEvent* event = nullptr;
        for (const WaitEvent& e : WaitEvents())
            if (std::strcmp(e.name, name) == 0)
                event = &e;
        const qint64 centiseconds = micros / 10000;
        rows.push_back({QString::fromLatin1(name), total, 0, centiseconds,
                        static_cast<double>(centiseconds) / static_cast<double>(total), micros, EventId(name),
                        WaitClassId(event->waitClass), WaitClassNumber(event->waitClass),
                        QString::fromLatin1(event->waitClass), containerId});
    }
    return rows;
}

std::vector<std::vector<QVariant>> AccessRows(SampleSession& session)
{
    std::vector<std::vector<QVariant>> rows;
    for (const SessionInfo& s : session.database().registry().sessions())
        for (const qint64 id : s.accessed)
            rows.push_back({s.sid, id, s.containerId});
    return rows;
}

} // namespace sample::instance
