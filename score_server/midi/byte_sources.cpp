/*
 * Fills out the two byte sources: the buffer one moves a position over a span it does not own,
 * while the descriptor one keeps every byte it reads so that position() and bytes() work on that
 * copy. Both report short input as false rather than failing.
 */
#include "midi/byte_sources.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace morvane::palvero {

bool BufferByteSource::skip(std::size_t count)
{
    // The position never passes the end of the buffer, so the subtraction cannot wrap; skipping 10
    // with 4 left moves 4 and returns false.
    const std::size_t available = std::min(count, m_bytes.size() - m_position);
    m_position += available;
    return available == count;
}

bool DescriptorByteSource::readByte(std::uint8_t& byte)
{
    if (readSome(&byte, 1) != 1)
        return false;
    m_read.push_back(byte);
    return true;
}

bool DescriptorByteSource::skip(std::size_t count)
{
    // Reading in 64 KiB pieces grows the kept bytes only by what arrives; 150000 bytes go as
    // 65536, 65536 and 18928.
    constexpr std::size_t Piece = 64 * 1024;
    while (count > 0) {
        const std::size_t wanted = std::min(count, Piece);
        const std::size_t start = m_read.size();
        m_read.resize(start + wanted);
        const std::size_t got = readSome(m_read.data() + start, wanted);
        // Shrinking back to what was actually read keeps position() true after a short read.
        m_read.resize(start + got);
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
        // A read interrupted by a signal is retried; end of input (0) or any other error ends the
        // loop with the bytes done so far.
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0)
            break;
        done += static_cast<std::size_t>(result);
    }
    return done;
}

} // namespace morvane::palvero
