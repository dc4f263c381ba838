// Reading a whole file into one buffer, for readers that walk its bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace morvane::framework {

class File;

inline constexpr std::uint64_t kMebibyte = 1024 * 1024;

// The bytes of a whole file, held once.
class FileContent
{
public:
    FileContent() = default;

    std::size_t size() const { return m_size; }
    std::span<const std::uint8_t> bytes() const
    {
        return {reinterpret_cast<const std::uint8_t*>(m_data.get()), m_size};
    }
    std::string_view text() const { return {m_data.get(), m_size}; }

private:
    friend FileContent readWholeFile(File& file, std::uint64_t streamLimit);

    struct Release
    {
        void operator()(char* data) const { std::free(data); }
    };

    std::unique_ptr<char, Release> m_data;
    std::size_t m_size = 0;
};

// Opens the file at path for reading only; a directory is refused without
// being read (access denied, EISDIR). Failures are FileExceptions naming the
// path.
File openForReading(const std::string& path);

// Reads the whole of a file from openForReading, and closes it. A regular
// file is read by its size, in one go. Anything else (a pipe, a character
// device, a file of /proc that tells no size) is read up to streamLimit
// bytes, the most that a real file of the reader's kind holds, and refused
// past it. Failures are FileExceptions naming the file; a file too large for
// the free memory is std::bad_alloc.
FileContent readWholeFile(File& file, std::uint64_t streamLimit);

// Both steps for the file at path.
FileContent readWholeFile(const std::string& path, std::uint64_t streamLimit);

} // namespace morvane::framework
