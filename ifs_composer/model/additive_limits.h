// Whether Csound's additive synthesis can play a render of the grid, and
// what to change in the music parameters when it cannot.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace morvane::vesk {

// Why Csound could not play a render of these music parameters, with what to
// change; nothing when it can.
std::optional<std::string> additiveRenderRefusal(std::int32_t timeStepCount,
                                                 std::int32_t pitchStepCount,
                                                 double durationSeconds);

} // namespace morvane::vesk
