// The score window and its dialogs live in a library of their own, with Qt
// and the desktop's libraries behind it. The score object loads it the first
// time it shows its window, so that a process that only reads, writes and
// renders scores never pays for loading the graphical libraries.
#pragma once

#include <cstdint>

namespace morvane::palvero {

class CScore;

// The name the window's library exports its entry point under.
inline constexpr const char* ShowScoreWindowSymbol = "morvanePalveroShowScoreWindow";
using ShowScoreWindow = std::int32_t (*)(CScore&);

// Shows the score window modally: 1 for Enter, 2 for Escape or closing, -1
// when no window can be shown (no display, or the window's library cannot
// be loaded, which standard error then explains).
std::int32_t showScoreWindow(CScore& score);

} // namespace morvane::palvero
