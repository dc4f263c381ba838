// Where the event reader takes its bytes from: a chunk already in memory, or
// a caller's file descriptor read no further than the event asks. Both tell
// their position, so that a message's data can be given as a view of the
// bytes read from one position to another.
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

    bool readByte(std::uint8_t& byte)
    {
        if (atEnd())
            return false;
        byte = m_bytes[m_position++];
        return true;
    }
    // Passes over `count` bytes, or what is left when fewer are; says
    // whether all were there.
    bool skip(std::size_t count);
    bool atEnd() const { return m_position == m_bytes.size(); }

    std::size_t position() const { return m_position; }
    // The bytes from one position up to another, as a view of the buffer.
    std::span<const std::uint8_t> bytes(std::size_t from, std::size_t to) const
    {
        return m_bytes.subspan(from, to - from);
    }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_position = 0;
};

// Keeps the bytes it reads, so that they can be viewed as a buffer's can.
class DescriptorByteSource
{
public:
    explicit DescriptorByteSource(int descriptor) : m_descriptor(descriptor) {}

    bool readByte(std::uint8_t& byte);
    // As BufferByteSource::skip. A count that the descriptor cannot satisfy
    // takes no more memory than the bytes that actually come.
    bool skip(std::size_t count);

    std::size_t position() const { return m_read.size(); }
    std::span<const std::uint8_t> bytes(std::size_t from, std::size_t to) const
    {
        return std::span(m_read).subspan(from, to - from);
    }

private:
    // Reads up to `count` bytes, fewer only at the end or on an error.
    std::size_t readSome(std::uint8_t* buffer, std::size_t count);

    int m_descriptor;
    MidiBytes m_read;
};

} // namespace morvane::palvero
