#pragma once

#include "framework/cancellation.h"

#include <chrono>
#include <cstdint>
#include <functional>

namespace morvane::brevok {

// The points between two words, and between two generations, of one
// Iterate. There the run is abandoned once cancellation is requested
// (framework/cancellation.h), and there a window whose thread runs it lets
// its pending events through, so that it paints and takes the keys that
// stop the run: at most once every PumpInterval, the first time one
// interval into the run, so that a short run goes as if there were no
// window. The clock is read only every PointsPerLook points, so that the
// words cost next to nothing more.
class RunCheckpoint
{
public:
    static constexpr std::chrono::milliseconds PumpInterval{50};
    static constexpr std::uint32_t PointsPerLook = 256;

    // An empty pump lets no events through: the points only look for
    // cancellation.
    explicit RunCheckpoint(std::function<void()> pump);

    // Throws framework::WorkCancelled once cancellation was requested.
    void pass()
    {
        if (m_pump && ++m_pointsSinceLook == PointsPerLook)
            pumpWhenDue();
        framework::throwIfCancelled();
    }

private:
    void pumpWhenDue();

    std::function<void()> m_pump;
    std::uint32_t m_pointsSinceLook = 0;
    std::chrono::steady_clock::time_point m_nextPump;
};

} // namespace morvane::brevok
