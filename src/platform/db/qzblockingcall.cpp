#include "platform/db/qzblockingcall.h"

#include <atomic>

namespace {
std::atomic<TqzBlockingCallRunner*> installedRunner{nullptr};
} // namespace

void SetBlockingCallRunner(TqzBlockingCallRunner* runner)
{
    installedRunner.store(runner, std::memory_order_release);
}

TqzBlockingCallRunner* BlockingCallRunner()
{
    return installedRunner.load(std::memory_order_acquire);
}

bool ConnectionInCall(const TqzConnection& connection)
{
    TqzBlockingCallRunner* runner = BlockingCallRunner();
    return runner && runner->inCall(connection);
}
