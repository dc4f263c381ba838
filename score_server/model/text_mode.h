#pragma once

#include <string>
#include <string_view>

namespace morvane::palvero {

// The bytes that a text written in text mode puts on disk: every line feed
// becomes a carriage return and a line feed, so a CR LF pair already in the
// text comes out as CR CR LF.
std::string textModeBytes(std::string_view text);

} // namespace morvane::palvero
