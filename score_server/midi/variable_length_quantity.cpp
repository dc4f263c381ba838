/*
 * Writes MIDI variable-length quantities, clamping the value into range first.
 */
#include "midi/variable_length_quantity.h"

#include <algorithm>

namespace morvane::palvero {

void appendVariableLength(MidiBytes& out, std::int64_t value)
{
    const auto bounded =
        static_cast<std::uint32_t>(std::clamp<std::int64_t>(value, 0, MaxVariableLength));
    int shift = 21;
    // Skips leading zero groups. For example, 200 stops at shift 7 and gives 0x81 0x48, and 0
    // gives a single 0x00.
    while (shift > 0 && (bounded >> shift) == 0)
        shift -= 7;
    for (; shift > 0; shift -= 7)
        out.push_back(static_cast<std::uint8_t>(0x80 | ((bounded >> shift) & 0x7F)));
    out.push_back(static_cast<std::uint8_t>(bounded & 0x7F));
}

} // namespace morvane::palvero
