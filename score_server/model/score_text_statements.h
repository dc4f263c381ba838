// What a line of Csound score text is to the score server's readers.
#pragma once

#include <string_view>

namespace morvane::palvero {

// The line end of every line the score server writes into score text and
// into its function statements.
inline constexpr std::string_view ScoreLineEnd = "\r\n";

// A note statement, read into a note.
inline bool isNoteLine(std::string_view line)
{
    return !line.empty() && line.front() == 'i';
}

// A function statement, kept as text.
inline bool isFunctionLine(std::string_view line)
{
    return !line.empty() && line.front() == 'f';
}

} // namespace morvane::palvero
