#pragma once

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

namespace sample {

// The row locks of a session's transactions as its LOB locators see them. A lock is held
// until the transaction ends (COMMIT, ROLLBACK) or a ROLLBACK TO a savepoint taken before the
// lock. Transactions are numbered across the process, so that one session's lock (an
// autonomous transaction's, say) is never taken for another's.
class RowLockLedger
{
public:
    struct Lock
    {
        quint64 transaction = 0; // 0: no lock
        quint64 serial = 0;
    };
    enum class State { Held, Released, TransactionEnded };

    // The running transaction's number, given when first asked for.
    quint64 transaction()
    {
        if (m_transaction == 0)
            m_transaction = s_nextTransaction.fetch_add(1, std::memory_order_relaxed);
        return m_transaction;
    }
    // A lock of rows the running transaction has just taken.
    Lock take() { return {transaction(), m_nextSerial++}; }
    // Where a savepoint stands: rolling back to it releases the locks taken since.
    quint64 mark() const { return m_nextSerial; }
    void rollBackTo(quint64 mark) { m_released.emplace_back(mark, m_nextSerial); }
    void endTransaction()
    {
        m_transaction = 0;
        m_released.clear();
    }

    State state(const Lock& lock) const
    {
        if (lock.transaction == 0 || lock.transaction != m_transaction)
            return State::TransactionEnded;
        const bool released = std::any_of(m_released.begin(), m_released.end(), [&](const auto& range) {
            return lock.serial >= range.first && lock.serial < range.second;
        });
        return released ? State::Released : State::Held;
    }
    // Whether a transaction of this session is still running.
    bool running(quint64 transaction) const { return transaction != 0 && transaction == m_transaction; }

private:
    static inline std::atomic<quint64> s_nextTransaction{1};
    quint64 m_transaction = 0;
    quint64 m_nextSerial = 1;
    std::vector<std::pair<quint64, quint64>> m_released; // serials [first, second)
};

} // namespace sample
