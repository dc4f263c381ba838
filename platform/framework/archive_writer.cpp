/*
 * Gathers values in a kBufferSize block and hands it through deliver to a File or a string when it
 * fills, on flush or close, or when the writer is destroyed. String lengths and counts use
 * escape-marked prefixes that ArchiveReader decodes. After close() the capacity is 0, so any later
 * write reaches makeRoom and throws Generic.
 */
#include "framework/archive_writer.h"

#include "framework/archive_exception.h"
#include "framework/file.h"

#include <utility>

namespace morvane::framework {

namespace {

constexpr std::uint8_t kShortLengthEscape = 0xFF;
constexpr std::uint16_t kWordLengthEscape = 0xFFFF;
// 0xFF is the escape byte, so one byte holds lengths up to 0xFE. 0xFFFE and 0xFFFF are reserved
// words, so a word holds lengths up to 0xFFFD.
constexpr std::size_t kLongestByteLength = 0xFE;
constexpr std::size_t kLongestWordLength = 0xFFFD;
// 0xFFFF escapes to 32 bits, so a 16-bit count stops at 0xFFFE.
constexpr std::uint64_t kLongestWordCount = 0xFFFE;
constexpr std::uint64_t kLongestCount = 0xFFFFFFFF;

} // namespace

ArchiveWriter::ArchiveWriter(File& file)
    : m_sink(&file), m_buffer(std::make_unique_for_overwrite<std::uint8_t[]>(kBufferSize))
{
}

ArchiveWriter::ArchiveWriter(std::string& bytes)
    : m_sink(&bytes), m_buffer(std::make_unique_for_overwrite<std::uint8_t[]>(kBufferSize))
{
}

ArchiveWriter::~ArchiveWriter()
{
    try {
        flush();
    } catch (...) {
        // Nothing can be reported from a destructor; close() reports.
    }
}

void ArchiveWriter::deliver(const std::uint8_t* data, std::size_t size)
{
    if (auto* file = std::get_if<File*>(&m_sink)) {
        (*file)->write(data, size);
    } else {
        std::get<std::string*>(m_sink)->append(reinterpret_cast<const char*>(data), size);
    }
}

void ArchiveWriter::flush()
{
    if (m_used == 0) {
        return;
    }
    // The buffer is emptied first so that a failed write is not repeated by
    // the destructor.
    const std::size_t used = std::exchange(m_used, 0);
    deliver(m_buffer.get(), used);
}

void ArchiveWriter::makeRoom()
{
    if (m_capacity == 0) {
        throw ArchiveException(ArchiveCause::Generic);
    }
    flush();
}

void ArchiveWriter::writeBytes(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // Buffered bytes go out first, which keeps the order. A block of kBufferSize or more then goes
    // straight to the sink, and a smaller one fits the emptied buffer.
    if (m_capacity - m_used < size) {
        makeRoom();
        if (size >= kBufferSize) {
            deliver(bytes, size);
            return;
        }
    }
    // An empty write may come with a null pointer, which memcpy must not receive.
    if (size != 0) {
        std::memcpy(m_buffer.get() + m_used, bytes, size);
        m_used += size;
    }
}

void ArchiveWriter::writeString(std::string_view text)
{
    const std::size_t length = text.size();
    // A length of 254 takes one byte. A length of 255 takes FF and 16 bits, and 70000 takes FF,
    // FFFF and 32 bits.
    if (length <= kLongestByteLength) {
        writeByte(static_cast<std::uint8_t>(length));
    } else if (length <= kLongestWordLength) {
        writeByte(kShortLengthEscape);
        writeUInt16(static_cast<std::uint16_t>(length));
    } else if (length <= kLongestCount) {
        writeByte(kShortLengthEscape);
        writeUInt16(kWordLengthEscape);
        writeUInt32(static_cast<std::uint32_t>(length));
    } else {
        throw ArchiveException(ArchiveCause::Generic);
    }
    writeBytes(text.data(), length);
}

void ArchiveWriter::writeCount(std::uint64_t count)
{
    if (count <= kLongestWordCount) {
        writeUInt16(static_cast<std::uint16_t>(count));
    } else if (count <= kLongestCount) {
        writeUInt16(kWordLengthEscape);
        writeUInt32(static_cast<std::uint32_t>(count));
    } else {
        throw ArchiveException(ArchiveCause::Generic);
    }
}

void ArchiveWriter::close()
{
    // The capacity is cleared before flushing, so a flush that throws still leaves the writer
    // closed to further writes.
    m_capacity = 0;
    flush();
}

} // namespace morvane::framework
