#include "run_checkpoint.h"

namespace morvane::brevok {

RunCheckpoint::RunCheckpoint(std::function<void()> pump)
    : m_pump(std::move(pump)), m_nextPump(std::chrono::steady_clock::now() + PumpInterval)
{
}

void RunCheckpoint::pumpWhenDue()
{
    m_pointsSinceLook = 0;
    const auto now = std::chrono::steady_clock::now();
    if (now < m_nextPump)
        return;
    m_pump();
    // The events may take long (a window moved, a key held): the next
    // interval begins once they are through.
    m_nextPump = std::chrono::steady_clock::now() + PumpInterval;
}

} // namespace morvane::brevok
