#pragma once

namespace morvane::brevok {

// The caption of the program's message boxes.
inline constexpr const char* ApplicationTitle = "Brevok";

} // namespace morvane::brevok
