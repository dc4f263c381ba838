// The loading side of the archive stream: little-endian binary values read
// from a File through a read-ahead buffer of 1 MiB, or from bytes in memory.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace morvane::framework {

class File;

static_assert(std::endian::native == std::endian::little,
              "archive values are stored little-endian and copied as they are in memory");

// Every read past the end throws ArchiveException(ArchiveCause::EndOfFile).
// Reading from a file leaves by WorkCancelled (framework/cancellation.h)
// before it reads on once cancellation is requested.
class ArchiveReader
{
public:
    static constexpr std::size_t kBufferSize = 1024 * 1024;

    // Reads from the file's current position up to the end the file has now.
    explicit ArchiveReader(File& file);
    // Reads the bytes in place; they must outlive the reader.
    explicit ArchiveReader(std::span<const std::uint8_t> bytes);
    explicit ArchiveReader(std::string_view bytes);
    // A temporary string would be gone before the first read.
    explicit ArchiveReader(std::string&& bytes) = delete;

    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;
    // Gives back the read-ahead as close() does; errors are lost.
    ~ArchiveReader();

    std::uint8_t readByte() { return take<std::uint8_t>(); }
    std::int16_t readInt16() { return take<std::int16_t>(); }
    std::uint16_t readUInt16() { return take<std::uint16_t>(); }
    std::int32_t readInt32() { return take<std::int32_t>(); }
    std::uint32_t readUInt32() { return take<std::uint32_t>(); }
    double readDouble() { return take<double>(); }
    // Reads exactly size bytes, or throws before reading any when fewer are left.
    void readBytes(void* buffer, std::size_t size);

    // Reads what ArchiveWriter::writeString writes, and also strings of
    // 16-bit characters (marked by 0xFF, 0xFFFE before their length), whose
    // characters above 0xFF become '?'.
    std::string readString();

    // Reads what ArchiveWriter::writeCount writes. The counted items must be
    // able to fit into the bytes left, minimumItemSize bytes each; a count
    // that cannot throws EndOfFile.
    std::uint64_t readCount(std::uint64_t minimumItemSize = 1);

    // Bytes between the reader's position and the end of its data.
    std::uint64_t bytesLeft() const
    {
        return static_cast<std::uint64_t>(m_end - m_cursor) + m_unbufferedBytesLeft;
    }

    // Moves the file's position back to just after the last byte used, so
    // that a caller learns where the archive ended. Nothing can be read after.
    void close();

private:
    template <typename Value> Value take()
    {
        Value value;
        if (static_cast<std::size_t>(m_end - m_cursor) < sizeof(Value)) [[unlikely]] {
            readBytes(&value, sizeof(Value));
            return value;
        }
        std::memcpy(&value, m_cursor, sizeof(Value));
        m_cursor += sizeof(Value);
        return value;
    }

    void requireBytesLeft(std::uint64_t size) const;
    void refill();
    std::uint64_t readStringLength(bool* wideCharacters);

    File* m_file = nullptr;
    bool m_closed = false;
    const std::uint8_t* m_cursor = nullptr;
    const std::uint8_t* m_end = nullptr;
    // What the file still holds beyond the buffer.
    std::uint64_t m_unbufferedBytesLeft = 0;
    // The read-ahead of a file, kBufferSize bytes or the file's size when
    // that is less; none for bytes in memory.
    std::size_t m_bufferSize = 0;
    std::unique_ptr<std::uint8_t[]> m_buffer;
};

} // namespace morvane::framework
