/*
 * Cuts lines into words at blanks. The view version only moves views over the line. The string
 * version runs it and then erases the consumed front of its own line.
 */
#include "word_splitting.h"

namespace morvane::brevok {

bool NextWord(std::string_view& line, std::string_view& word)
{
    if (line.empty()) {
        word = {};
        return false;
    }
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos) {
        word = line;
        line = {};
        return true;
    }
    word = line.substr(0, blank);
    std::size_t next = blank;
    while (next < line.size() && isCSpace(line[next]))
        ++next;
    line.remove_prefix(next);
    return true;
}

bool NextWord(std::string& line, std::string& word)
{
    std::string_view rest = line;
    std::string_view cut;
    const bool found = NextWord(rest, cut);
    word.assign(cut);
    // The erased length is exactly what the view version consumed: the word and the white space
    // after it.
    line.erase(0, line.size() - rest.size());
    return found;
}

} // namespace morvane::brevok
