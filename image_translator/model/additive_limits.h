// Whether Csound's additive synthesis can play an image, and what to change
// when it cannot.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace morvane::glimvarn {

// Why Csound could not play the additive synthesis of an image of `width`
// columns and `height` rows stretched to `duration` seconds, with what to
// change; nothing when it can.
std::optional<std::string> additiveRenderRefusal(std::int32_t width, std::int32_t height,
                                                 double duration);

} // namespace morvane::glimvarn
