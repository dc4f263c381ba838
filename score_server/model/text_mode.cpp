/*
 * Expands every line feed into CR LF, first reserving one extra byte for each line feed in the
 * text.
 */
#include "model/text_mode.h"

#include <algorithm>

namespace morvane::palvero {

std::string textModeBytes(std::string_view text)
{
    std::string bytes;
    bytes.reserve(text.size() +
                  static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
    for (const char c : text) {
        if (c == '\n')
            bytes += '\r';
        bytes += c;
    }
    return bytes;
}

} // namespace morvane::palvero
