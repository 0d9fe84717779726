#include "platform/db/sample/plsql/plsqlsleep.h"

#include "platform/db/sample/ddl/sampleddlsupport.h"
#include "platform/db/sample/sampleerrors.h"
#include "platform/db/sample/samplesession.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace sample::plsql {

namespace {

const QLatin1String kSession("DBMS_SESSION");
const QLatin1String kLock("DBMS_LOCK");

} // namespace

const Segment* SleepCall(const std::vector<Segment>& path, QString& package)
{
    const size_t at = path.size() == 3 && path[0].name == QLatin1String("SYS") && !path[0].hasArgs ? 1 : 0;
    if (path.size() != at + 2 || path[at].hasArgs || path[at + 1].name != QLatin1String("SLEEP") ||
        (path[at].name != kSession && path[at].name != kLock))
        return nullptr;
    package = path[at].name;
    return &path[at + 1];
}

bool HasSleep(SampleSession& session, const QString& package)
{
    return package == kLock || ddl::ServerAtLeast(session, "18.0");
}

void Sleep(SampleSession& session, const QString& package, const QVariant& seconds)
{
    bool ok = false;
    const double wanted = seconds.isNull() ? -1 : seconds.toDouble(&ok);
    if (!ok || !(wanted >= 0) || (package == kSession && wanted > 3600))
        throw OraError(38148, QStringLiteral("invalid time limit specified"));
    using Clock = std::chrono::steady_clock;
    // Hundredths of a second; past a year it might as well be forever.
    const double hundredths = std::min(wanted, 366.0 * 86400) * 100;
    const auto end = Clock::now() + std::chrono::milliseconds(std::llround(hundredths) * 10);
    // Short slices: a break or kill another session or process sends is seen as it arrives.
    constexpr auto slice = std::chrono::milliseconds(10);
    for (;;) {
        if (session.killed())
            throw OraError(28, QStringLiteral("your session has been killed"));
        if (session.callBroken())
            throw OraError(1013, QStringLiteral("user requested cancel of current operation"));
        const auto now = Clock::now();
        if (now >= end)
            return;
        std::this_thread::sleep_for(std::min<Clock::duration>(end - now, slice));
    }
}

} // namespace sample::plsql
