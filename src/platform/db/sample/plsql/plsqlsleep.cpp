// DBMS_SESSION and DBMS_LOCK. SLEEP: the session waits until the time is up, or until its
// call is broken (ORA-01013) or it is killed (ORA-00028), whichever comes first.

#include "platform/db/sample/plsql/plsqlpackages.h"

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

// Whether the session's server has the package's SLEEP (DBMS_SESSION's from 18c).
bool hasSleep(SampleSession& session, const QString& package)
{
    return package == kLock || ddl::ServerAtLeast(session, "18.0");
}

// Sleeps `seconds` (a NUMBER, to hundredths). NULL, a negative time and, for DBMS_SESSION,
// more than an hour raise ORA-38148.
void waitSeconds(SampleSession& session, const QString& package, const QVariant& seconds)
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
            throw UserCancel();
        const auto now = Clock::now();
        if (now >= end)
            return;
        std::this_thread::sleep_for(std::min<Clock::duration>(end - now, slice));
    }
}

// [SYS.]PACKAGE.SLEEP(seconds) as a statement.
Value sleepCall(PackageCall& call, const QString& package)
{
    if (call.member() != QLatin1String("SLEEP") || call.wantsValue())
        call.unsupported();
    if (!hasSleep(call.session(), package))
        call.undeclaredMember();
    if (call.count() != 1 ||
        (!call.argumentName(0).isEmpty() && call.argumentName(0) != QLatin1String("SECONDS")))
        call.wrongArguments();
    waitSeconds(call.session(), package, call.numberOf(call.argument(0).scalar));
    return Value();
}

} // namespace

Value DbmsSession(PackageCall& call)
{
    if (call.member() == QLatin1String("RESET_PACKAGE") && !call.hasArguments()) {
        call.resetPackages();
        return Value();
    }
    return sleepCall(call, kSession);
}

Value DbmsLock(PackageCall& call)
{
    return sleepCall(call, kLock);
}

} // namespace sample::plsql
