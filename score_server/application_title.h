#pragma once

namespace morvane::palvero {

// The caption of the score server's message boxes: its library's name.
inline constexpr const char* ApplicationTitle = "PALVERO";

} // namespace morvane::palvero
