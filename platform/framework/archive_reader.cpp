/*
 * Reads archive values either from bytes in memory, where cursor and end span all of them, or from
 * a File through a buffer that is refilled on demand. m_unbufferedBytesLeft counts what lies
 * beyond the buffer, so bytesLeft() is known without reading ahead. Every read checks that enough
 * bytes remain before it copies any. Strings and counts use the escape-marked prefixes that
 * ArchiveWriter writes, and close() gives unread read-ahead back to the file.
 */
#include "framework/archive_reader.h"

#include "framework/archive_exception.h"
#include "framework/cancellation.h"
#include "framework/file.h"

#include <algorithm>

namespace morvane::framework {

namespace {

constexpr std::uint8_t kShortLengthEscape = 0xFF;
constexpr std::uint16_t kWideCharacterMarker = 0xFFFE;
constexpr std::uint16_t kWordLengthEscape = 0xFFFF;
constexpr char kUnrepresentableCharacter = '?';

} // namespace

ArchiveReader::ArchiveReader(File& file) : m_file(&file)
{
    // A position at or past the end gives zero rather than a wrapped unsigned count.
    const std::int64_t remaining = file.size() - file.position();
    m_unbufferedBytesLeft = remaining > 0 ? static_cast<std::uint64_t>(remaining) : 0;
    // The buffer never exceeds the data left and is at least one byte, so an empty file still gets
    // a buffer: 300 bytes left gives a 300-byte buffer.
    m_bufferSize =
        static_cast<std::size_t>(std::clamp<std::uint64_t>(m_unbufferedBytesLeft, 1, kBufferSize));
    m_buffer = std::make_unique_for_overwrite<std::uint8_t[]>(m_bufferSize);
    m_cursor = m_buffer.get();
    m_end = m_buffer.get();
}

ArchiveReader::ArchiveReader(std::span<const std::uint8_t> bytes)
    : m_cursor(bytes.data()), m_end(bytes.data() + bytes.size())
{
}

ArchiveReader::ArchiveReader(std::string_view bytes)
    : ArchiveReader(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()))
{
}

ArchiveReader::~ArchiveReader()
{
    try {
        close();
    } catch (...) {
        // Nothing can be reported from a destructor; close() reports.
    }
}

void ArchiveReader::requireBytesLeft(std::uint64_t size) const
{
    // A closed reader fails as Generic even for a zero-byte read; otherwise its zero bytesLeft
    // would report EndOfFile.
    if (m_closed) {
        throw ArchiveException(ArchiveCause::Generic);
    }
    if (size > bytesLeft()) {
        throw ArchiveException(ArchiveCause::EndOfFile);
    }
}

void ArchiveReader::refill()
{
    throwIfCancelled();
    const auto wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(m_bufferSize, m_unbufferedBytesLeft));
    const std::size_t got = m_file->read(m_buffer.get(), wanted);
    // A file that shrank while being read ends where it ends now.
    if (got < wanted) {
        m_unbufferedBytesLeft = 0;
    } else {
        m_unbufferedBytesLeft -= got;
    }
    m_cursor = m_buffer.get();
    m_end = m_buffer.get() + got;
    // Cursor and end are reset before this throw, so a failed refill leaves an empty, consistent
    // buffer.
    if (got == 0) {
        throw ArchiveException(ArchiveCause::EndOfFile);
    }
}

void ArchiveReader::readBytes(void* buffer, std::size_t size)
{
    requireBytesLeft(size);
    auto* out = static_cast<std::uint8_t*>(buffer);
    while (size > 0) {
        if (m_cursor == m_end) {
            // Large blocks go straight from the file to their destination.
            if (size >= m_bufferSize) {
                throwIfCancelled();
                const std::size_t got = m_file->read(out, size);
                m_unbufferedBytesLeft -= std::min<std::uint64_t>(got, m_unbufferedBytesLeft);
                if (got < size) {
                    m_unbufferedBytesLeft = 0;
                    throw ArchiveException(ArchiveCause::EndOfFile);
                }
                return;
            }
            // The buffer is only refilled when it is empty and the rest of the request is smaller
            // than the buffer.
            refill();
        }
        const std::size_t chunk = std::min(size, static_cast<std::size_t>(m_end - m_cursor));
        std::memcpy(out, m_cursor, chunk);
        m_cursor += chunk;
        out += chunk;
        size -= chunk;
    }
}

std::uint64_t ArchiveReader::readStringLength(bool* wideCharacters)
{
    *wideCharacters = false;
    // A byte below 0xFF is the length. After 0xFF, a 16-bit word follows: 0xFFFE marks 16-bit
    // characters and starts the prefix again, and 0xFFFF leads to 32 bits. For example, FF 2C 01
    // gives 300.
    std::uint8_t byteLength = readByte();
    if (byteLength < kShortLengthEscape) {
        return byteLength;
    }
    std::uint16_t wordLength = readUInt16();
    if (wordLength == kWideCharacterMarker) {
        *wideCharacters = true;
        byteLength = readByte();
        if (byteLength < kShortLengthEscape) {
            return byteLength;
        }
        wordLength = readUInt16();
    }
    if (wordLength < kWordLengthEscape) {
        return wordLength;
    }
    return readUInt32();
}

std::string ArchiveReader::readString()
{
    bool wideCharacters = false;
    const std::uint64_t length = readStringLength(&wideCharacters);
    // Wide characters take two bytes each. Checking before the string is allocated makes a corrupt
    // huge length throw EndOfFile instead of allocating.
    const std::uint64_t byteCount = wideCharacters ? length * 2 : length;
    requireBytesLeft(byteCount);

    std::string text(static_cast<std::size_t>(length), '\0');
    if (!wideCharacters) {
        readBytes(text.data(), text.size());
        return text;
    }
    for (char& character : text) {
        const std::uint16_t code = readUInt16();
        character = code > 0xFF ? kUnrepresentableCharacter
                                : static_cast<char>(static_cast<std::uint8_t>(code));
    }
    return text;
}

std::uint64_t ArchiveReader::readCount(std::uint64_t minimumItemSize)
{
    const std::uint16_t word = readUInt16();
    const std::uint64_t count = word == kWordLengthEscape ? readUInt32() : word;
    // Dividing bytesLeft avoids overflowing count times size. A count of 1000 with 8-byte items
    // needs 8000 bytes left, and a minimumItemSize of 0 skips the check.
    if (minimumItemSize != 0 && count > bytesLeft() / minimumItemSize) {
        throw ArchiveException(ArchiveCause::EndOfFile);
    }
    return count;
}

void ArchiveReader::close()
{
    if (m_closed) {
        return;
    }
    m_closed = true;
    // Buffered bytes never used are given back by seeking the file back that many, so it stops
    // just after the last byte consumed.
    const auto unused = static_cast<std::int64_t>(m_end - m_cursor);
    m_cursor = m_end;
    m_unbufferedBytesLeft = 0;
    if (m_file != nullptr && unused > 0) {
        m_file->seek(-unused, Whence::Current);
    }
}

} // namespace morvane::framework
