// A raw file over a POSIX descriptor that reports every failure as a
// FileException naming the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace morvane::framework {

enum class OpenMode
{
    ReadOnly,  // an existing file, for reading
    ReadWrite, // an existing file, kept as it is, for reading and writing
    // Created, or emptied when it exists, for reading and writing. Not for
    // saving a whole file, which goes through FileSave.
    CreateReadWrite,
};

enum class Whence
{
    Begin,
    Current,
    End,
};

class File
{
public:
    using OpenMode = framework::OpenMode;
    using Whence = framework::Whence;

    // A closed file.
    File() = default;
    // Failures name the file as the user knows it (framework/shown_file_name.h).
    static File open(const std::string& path, OpenMode mode);
    // Takes over an open descriptor; failures will name path.
    static File adopt(int descriptor, std::string path);

    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    // Closes the descriptor; errors are lost, so call close() to learn of them.
    ~File();

    bool isOpen() const { return m_descriptor >= 0; }
    const std::string& path() const { return m_path; }
    int descriptor() const { return m_descriptor; }

    // Reads up to count bytes; fewer only when the end of the file is reached.
    std::size_t read(void* buffer, std::size_t count);
    // The same from the byte at offset, leaving the file position as it was,
    // so that several threads may read one file at once.
    std::size_t readAt(void* buffer, std::size_t count, std::uint64_t offset) const;
    // Writes all count bytes or throws.
    void write(const void* data, std::size_t count);
    // Returns the new position from the beginning of the file.
    std::int64_t seek(std::int64_t offset, Whence whence);
    std::int64_t position() const;
    std::int64_t size() const;
    void close();

private:
    File(int descriptor, std::string path);
    void requireOpen() const;

    int m_descriptor = -1;
    std::string m_path;
};

} // namespace morvane::framework
