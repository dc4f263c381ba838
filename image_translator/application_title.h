#pragma once

namespace morvane::glimvarn {

// The caption of the program's message boxes.
inline constexpr const char* ApplicationTitle = "Glimvarn";

} // namespace morvane::glimvarn
