// The MIDI variable-length quantity: seven bits a byte, most significant
// group first, the top bit set on every byte but the last. Delta times and
// the lengths of meta and system-exclusive events are written this way.
#pragma once

#include "framework/large_blocks.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace morvane::palvero {

// The bytes of a MIDI file or of parts of one; a whole file's lie in huge
// pages where the kernel offers them.
using MidiBytes = std::vector<std::uint8_t, framework::LargeBlockAllocator<std::uint8_t>>;

// The largest value that four bytes hold, the most a Standard MIDI File allows.
inline constexpr std::int32_t MaxVariableLength = 0x0FFFFFFF;

// Appends the value in its shortest form. A value outside
// 0..MaxVariableLength is written as the nearest value inside.
void appendVariableLength(MidiBytes& out, std::int64_t value);

// Reads one quantity: bytes until one with its top bit clear, at most five.
// The value is limited to the largest signed 32-bit integer. Gives nothing
// when the source ends inside the quantity.
template <class Source> std::optional<std::int32_t> readVariableLength(Source& source)
{
    constexpr int MaxBytes = 5;
    std::uint64_t value = 0;
    for (int count = 1; count <= MaxBytes; ++count) {
        std::uint8_t byte = 0;
        if (!source.readByte(byte))
            return std::nullopt;
        value = value * 128 + (byte & 0x7F);
        if ((byte & 0x80) == 0)
            break;
    }
    constexpr auto Largest = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int32_t>(value < Largest ? value : Largest);
}

} // namespace morvane::palvero
