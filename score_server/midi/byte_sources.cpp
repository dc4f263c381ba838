#include "midi/byte_sources.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace morvane::palvero {

bool BufferByteSource::readByte(std::uint8_t& byte)
{
    if (atEnd())
        return false;
    byte = m_bytes[m_position++];
    return true;
}

bool BufferByteSource::readBytes(MidiBytes& out, std::size_t count)
{
    const std::size_t available = std::min(count, m_bytes.size() - m_position);
    const auto first = m_bytes.begin() + static_cast<std::ptrdiff_t>(m_position);
    out.insert(out.end(), first, first + static_cast<std::ptrdiff_t>(available));
    m_position += available;
    return available == count;
}

bool DescriptorByteSource::readByte(std::uint8_t& byte)
{
    return readSome(&byte, 1) == 1;
}

bool DescriptorByteSource::readBytes(MidiBytes& out, std::size_t count)
{
    constexpr std::size_t Piece = 64 * 1024;
    while (count > 0) {
        const std::size_t wanted = std::min(count, Piece);
        const std::size_t start = out.size();
        out.resize(start + wanted);
        const std::size_t got = readSome(out.data() + start, wanted);
        out.resize(start + got);
        if (got < wanted)
            return false;
        count -= got;
    }
    return true;
}

std::size_t DescriptorByteSource::readSome(std::uint8_t* buffer, std::size_t count)
{
    std::size_t done = 0;
    while (done < count) {
        const ssize_t result = ::read(m_descriptor, buffer + done, count - done);
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0)
            break;
        done += static_cast<std::size_t>(result);
    }
    return done;
}

} // namespace morvane::palvero
