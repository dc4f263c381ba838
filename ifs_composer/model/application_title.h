// The caption of the program's message boxes and input boxes.
#pragma once

#include <string_view>

namespace morvane::vesk {

inline constexpr std::string_view kApplicationTitle = "Vesk";

} // namespace morvane::vesk
