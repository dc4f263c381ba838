// The storing side of the archive stream: little-endian binary values written
// through a 4096-byte buffer to a File or appended to a string.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace morvane::framework {

class File;

static_assert(std::endian::native == std::endian::little,
              "archive values are stored little-endian and copied as they are in memory");

class ArchiveWriter
{
public:
    static constexpr std::size_t kBufferSize = 1024 * 1024;

    // Writes at the file's current position.
    explicit ArchiveWriter(File& file);
    // Appends to bytes.
    explicit ArchiveWriter(std::string& bytes);

    ArchiveWriter(const ArchiveWriter&) = delete;
    ArchiveWriter& operator=(const ArchiveWriter&) = delete;
    // Writes out what is still buffered; errors are lost, so call close() to
    // learn of them.
    ~ArchiveWriter();

    void writeByte(std::uint8_t value) { put(value); }
    void writeInt16(std::int16_t value) { put(value); }
    void writeUInt16(std::uint16_t value) { put(value); }
    void writeInt32(std::int32_t value) { put(value); }
    void writeUInt32(std::uint32_t value) { put(value); }
    void writeDouble(double value) { put(value); }
    void writeBytes(const void* data, std::size_t size);

    // A length prefix (one byte below 255; else 0xFF and 16 bits below
    // 0xFFFE; else 0xFF, 0xFFFF and 32 bits) and the bytes, no terminator.
    void writeString(std::string_view text);
    // 16 bits below 0xFFFF; else 0xFFFF and 32 bits. Larger counts throw.
    void writeCount(std::uint64_t count);

    // Hands the buffered bytes to the file or string.
    void flush();
    // Flushes; the writer accepts nothing afterwards.
    void close();

private:
    template <typename Value> void put(Value value)
    {
        if (m_capacity - m_used < sizeof(Value)) [[unlikely]] {
            makeRoom();
        }
        std::memcpy(m_buffer.get() + m_used, &value, sizeof(Value));
        m_used += sizeof(Value);
    }

    void makeRoom();
    void deliver(const std::uint8_t* data, std::size_t size);

    std::variant<File*, std::string*> m_sink;
    std::unique_ptr<std::uint8_t[]> m_buffer;
    std::size_t m_used = 0;
    // kBufferSize while open, 0 once closed so that every write reaches makeRoom().
    std::size_t m_capacity = kBufferSize;
};

} // namespace morvane::framework
