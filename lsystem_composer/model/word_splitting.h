#pragma once

#include <string>
#include <string_view>

namespace morvane::brevok {

// Cuts the next word off the front of a line, the splitting rule of both
// rewriting and interpretation. Words end at a blank (0x20) only; tabs and
// every other character belong to words. A line that begins with a blank
// gives an empty first word; after a separating blank, all white space
// (blanks, tabs, line ends) up to the next word is skipped.
// Returns false, with an empty word, once the line is empty.
bool NextWord(std::string_view& line, std::string_view& word);
// The same on strings, both changed in place.
bool NextWord(std::string& line, std::string& word);

// White space as the C library's isspace() knows it in the C locale.
constexpr bool isCSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

} // namespace morvane::brevok
