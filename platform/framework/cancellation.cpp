#include "framework/cancellation.h"

#include <atomic>

namespace morvane::framework {

namespace {

// Lock-free, so that a signal handler may set it.
std::atomic<bool> cancelled{false};
static_assert(std::atomic<bool>::is_always_lock_free);

} // namespace

void requestCancellation() noexcept
{
    cancelled.store(true, std::memory_order_relaxed);
}

void clearCancellation() noexcept
{
    cancelled.store(false, std::memory_order_relaxed);
}

bool cancellationRequested() noexcept
{
    return cancelled.load(std::memory_order_relaxed);
}

} // namespace morvane::framework
