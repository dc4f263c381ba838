// Where the event reader takes its bytes from: a chunk already in memory, or
// a caller's file descriptor read no further than the event asks.
#pragma once

#include "midi/variable_length_quantity.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace morvane::palvero {

class BufferByteSource
{
public:
    explicit BufferByteSource(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    bool readByte(std::uint8_t& byte);
    // Appends `count` bytes to `out`, or what is left when fewer are; says
    // whether all were there.
    bool readBytes(MidiBytes& out, std::size_t count);
    bool atEnd() const { return m_position == m_bytes.size(); }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_position = 0;
};

class DescriptorByteSource
{
public:
    explicit DescriptorByteSource(int descriptor) : m_descriptor(descriptor) {}

    bool readByte(std::uint8_t& byte);
    // As BufferByteSource::readBytes. A length that the descriptor cannot
    // satisfy takes no more memory than the bytes that actually come.
    bool readBytes(MidiBytes& out, std::size_t count);

private:
    // Reads up to `count` bytes, fewer only at the end or on an error.
    std::size_t readSome(std::uint8_t* buffer, std::size_t count);

    int m_descriptor;
};

} // namespace morvane::palvero
