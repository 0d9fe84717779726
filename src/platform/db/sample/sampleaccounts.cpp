#include "platform/db/sample/sampleaccounts.h"

#include "platform/db/qzdberror.h"
#include "platform/db/sample/instance/sampleinstanceregistry.h"
#include "platform/db/sample/sampledatabase.h"
#include "platform/db/sample/sampleerrors.h"
#include "platform/db/sample/samplefunctions.h"

#include <sqlite3.h>

#include <cmath>
#include <optional>

namespace sample {

namespace {

// A prepared statement of the rules; errors become ORA-00600.
class Query
{
public:
    Query(sqlite3* db, const char* sql)
        : m_db(db)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            fail();
    }
    ~Query() { sqlite3_finalize(m_stmt); }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    Query& bind(int i, const QString& value)
    {
        if (value.isNull()) {
            sqlite3_bind_null(m_stmt, i);
            return *this;
        }
        const QByteArray utf8 = value.toUtf8();
        sqlite3_bind_text(m_stmt, i, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Query& bind(int i, qint64 value)
    {
        sqlite3_bind_int64(m_stmt, i, value);
        return *this;
    }
    bool step()
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            fail();
        return rc == SQLITE_ROW;
    }
    QString text(int i) const
    {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
        return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, i)) : QString();
    }
    qint64 integer(int i) const { return sqlite3_column_int64(m_stmt, i); }

private:
    [[noreturn]] void fail() { throw SqliteError(m_db, QStringLiteral("sample logon")); }
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

// A limit of the user's profile in days or a count; none when UNLIMITED (a profile's DEFAULT
// reads the DEFAULT profile's value).
std::optional<double> limit(sqlite3* db, const QString& user, const char* resource)
{
    Query find(db, "SELECT coalesce(NULLIF(P.LIMIT_VALUE, 'DEFAULT'), D.LIMIT_VALUE) FROM \"SYS$USER\" U "
                   "LEFT JOIN \"SYS$USERX\" X ON X.NAME = U.NAME "
                   "LEFT JOIN \"SYS$PROFILE\" P ON P.PROFILE = coalesce(X.PROFILE, 'DEFAULT') AND "
                   "P.RESOURCE_NAME = ?2 "
                   "LEFT JOIN \"SYS$PROFILE\" D ON D.PROFILE = 'DEFAULT' AND D.RESOURCE_NAME = ?2 "
                   "WHERE U.NAME = ?1");
    find.bind(1, user).bind(2, QString::fromLatin1(resource));
    if (!find.step())
        return std::nullopt;
    bool number = false;
    const double value = find.text(0).toDouble(&number);
    if (!number)
        return std::nullopt;
    return value;
}

QDateTime addDays(const QDateTime& from, double days)
{
    return from.addSecs(static_cast<qint64>(std::llround(days * 86400)));
}

// BEGIN IMMEDIATE when the file's write lock is free.
bool beginWithoutWaiting(sqlite3* db)
{
    sqlite3_busy_timeout(db, 0);
    const int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(db, 10000);
    return rc == SQLITE_OK;
}

// An account's logon state, inside the caller's write transaction.
void writeAccount(sqlite3* db, const QString& user, const instance::PendingAccount& state)
{
    Query count(db, "INSERT INTO \"SYS$USERAUTH\"(NAME, FAILED_LOGINS) VALUES(?1, ?2) "
                    "ON CONFLICT(NAME) DO UPDATE SET FAILED_LOGINS = ?2");
    count.bind(1, user).bind(2, state.failed).step();
    Query set(db, "UPDATE \"SYS$USER\" SET ACCOUNT_STATUS = ? WHERE NAME = ?");
    set.bind(1, state.status).bind(2, user).step();
    Query dates(db, "INSERT OR IGNORE INTO \"SYS$USERDATE\"(NAME) VALUES(?)");
    dates.bind(1, user).step();
    if (!state.lockDate.isEmpty()) {
        Query at(db, "UPDATE \"SYS$USERDATE\" SET LOCK_DATE = ? WHERE NAME = ?");
        at.bind(1, state.lockDate).bind(2, user).step();
    }
    if (!state.expiryDate.isEmpty()) {
        Query at(db, "UPDATE \"SYS$USERDATE\" SET EXPIRY_DATE = ? WHERE NAME = ?");
        at.bind(1, state.expiryDate).bind(2, user).step();
    }
}

} // namespace

QString ApplyLogonRules(sqlite3* db, instance::InstanceRegistry& registry, const QString& user, bool matches,
                        const QString& stored, const QDateTime& now, int lockTimeoutMs)
{
    const instance::InstanceRegistry::AccountsGuard guard(registry);
    const QString nowText = CanonicalDate(now);
    qint64 failed = 0;
    QDateTime passwordDate, lockDate;
    {
        Query state(db, "SELECT coalesce(A.FAILED_LOGINS, 0), A.PASSWORD_DATE, D.LOCK_DATE "
                        "FROM \"SYS$USER\" U LEFT JOIN \"SYS$USERAUTH\" A ON A.NAME = U.NAME "
                        "LEFT JOIN \"SYS$USERDATE\" D ON D.NAME = U.NAME WHERE U.NAME = ?");
        state.bind(1, user);
        if (!state.step())
            return stored;
        failed = state.integer(0);
        passwordDate = FromCanonical(state.text(1));
        lockDate = FromCanonical(state.text(2));
    }
    const qint64 storedFailed = failed;
    QString status = stored;
    std::optional<QString> lockedAt, expiredAt;
    // A state an earlier attempt could not write holds while the file keeps the one it
    // followed; a change written since (ALTER USER ... ACCOUNT UNLOCK) ends it.
    if (const auto pending = registry.pendingAccount(user)) {
        if (pending->baseStatus == stored && pending->baseFailed == storedFailed) {
            status = pending->status;
            failed = pending->failed;
            if (!pending->lockDate.isEmpty()) {
                lockedAt = pending->lockDate;
                lockDate = FromCanonical(pending->lockDate);
            }
            if (!pending->expiryDate.isEmpty())
                expiredAt = pending->expiryDate;
        } else {
            registry.dropAccount(user);
        }
    }
    QString next = status;
    // A timed lock ends after PASSWORD_LOCK_TIME days.
    if (next.endsWith(QLatin1String("LOCKED(TIMED)"))) {
        const auto lockTime = limit(db, user, "PASSWORD_LOCK_TIME");
        if (lockTime && lockDate.isValid() && now >= addDays(lockDate, *lockTime)) {
            next = next.startsWith(QLatin1String("EXPIRED")) ? QStringLiteral("EXPIRED")
                                                             : QStringLiteral("OPEN");
            failed = 0;
        }
    }
    const bool locked = next.contains(QLatin1String("LOCKED"));
    if (!matches) {
        if (!locked) {
            ++failed;
            const auto attempts = limit(db, user, "FAILED_LOGIN_ATTEMPTS");
            if (attempts && failed >= static_cast<qint64>(*attempts)) {
                next = next.startsWith(QLatin1String("EXPIRED")) ? QStringLiteral("EXPIRED & LOCKED(TIMED)")
                                                                 : QStringLiteral("LOCKED(TIMED)");
                lockedAt = nowText;
            }
        }
    } else if (!locked) {
        failed = 0;
        const auto life = limit(db, user, "PASSWORD_LIFE_TIME");
        if (next == QLatin1String("OPEN") && life && passwordDate.isValid()) {
            const double grace = limit(db, user, "PASSWORD_GRACE_TIME").value_or(0);
            if (now >= addDays(passwordDate, *life + grace)) {
                next = QStringLiteral("EXPIRED");
                expiredAt = CanonicalDate(addDays(passwordDate, *life));
            }
        }
    }
    if (next == stored && failed == storedFailed && !lockedAt && !expiredAt) {
        registry.dropAccount(user);
        return next;
    }
    const instance::PendingAccount state{.baseStatus = stored,
                                         .baseFailed = storedFailed,
                                         .status = next,
                                         .failed = failed,
                                         .lockDate = lockedAt.value_or(QString()),
                                         .expiryDate = expiredAt.value_or(QString())};
    // Another session's pending work holds the file's write lock: the attempt is decided and
    // counted all the same, and written later.
    if (!beginWithoutWaiting(db)) {
        if (registry.holdAccount(user, state))
            return next;
        BeginImmediate(db, lockTimeoutMs, "sample logon");
    }
    try {
        writeAccount(db, user, state);
        ExecSqlite(db, QStringLiteral("COMMIT"));
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    registry.dropAccount(user);
    return next;
}

void WritePendingAccounts(sqlite3* db, instance::InstanceRegistry& registry)
{
    if (!registry.hasPendingAccounts())
        return;
    const instance::InstanceRegistry::AccountsGuard guard(registry);
    const auto pending = registry.pendingAccounts();
    if (pending.empty() || !beginWithoutWaiting(db))
        return;
    try {
        for (const auto& [user, state] : pending) {
            // Only over the state it followed: a change written since ends it.
            Query stored(db, "SELECT U.ACCOUNT_STATUS, coalesce(A.FAILED_LOGINS, 0) FROM \"SYS$USER\" U "
                             "LEFT JOIN \"SYS$USERAUTH\" A ON A.NAME = U.NAME WHERE U.NAME = ?");
            stored.bind(1, user);
            if (stored.step() && stored.text(0) == state.baseStatus && stored.integer(1) == state.baseFailed)
                writeAccount(db, user, state);
        }
        ExecSqlite(db, QStringLiteral("COMMIT"));
    } catch (const EDatabaseError&) {
        // Left for the next writer.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return;
    }
    for (const auto& entry : pending)
        registry.dropAccount(entry.first);
}

} // namespace sample
