// Reading a file whole into one buffer, or a piece at a time, for readers
// that walk its bytes where they were read.
#pragma once

#include "framework/file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace morvane::framework {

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
    friend class WholeFileReading;

    struct Release
    {
        void operator()(char* data) const { std::free(data); }
    };

    std::unique_ptr<char, Release> m_data;
    std::size_t m_size = 0;
};

// Opens the file at path for reading only, without waiting for a pipe or a
// device, and leaves it so: read a stream through the readers below, which
// wait for it. A directory is refused without being read (access denied,
// EISDIR). Failures are FileExceptions naming the path.
File openForReading(const std::string& path);

// Reads the whole of a file from openForReading, and closes it. `limit` is
// the most that a real file of the reader's kind holds: a regular file
// larger than that is refused by its size, before anything is read; anything
// else (a pipe, a character device, a file of /proc that tells no size) is
// read up to the limit and refused past it. Failures are FileExceptions
// naming the file; a file too large for the free memory is std::bad_alloc.
// Once cancellation is requested (framework/cancellation.h) the reading
// leaves by WorkCancelled, also while it waits for a pipe to bring more.
FileContent readWholeFile(File& file, std::uint64_t limit);

// Both steps for the file at path.
FileContent readWholeFile(const std::string& path, std::uint64_t limit);

// The same for a format whose files all begin with `head`: nothing, and
// nothing read past the head, for a file that does not.
std::optional<FileContent> readWholeFileBeginningWith(const std::string& path, std::uint64_t limit,
                                                      std::string_view head);

// A file read front to back a piece at a time, through one buffer of 1 MiB
// (or of the file's size, when that is less) that every piece reuses, so that
// a parser walks each piece where it was read and a large file never stands
// in memory whole. A regular file is read as far as its size when it was
// opened (less where it ends sooner), anything else up to streamLimit and
// refused past it with the FileException of readWholeFile. Cancellation
// is heeded as readWholeFile heeds it.
class FileStream
{
public:
    static constexpr std::size_t kPieceSize = 1024 * 1024;

    FileStream(const std::string& path, std::uint64_t streamLimit);

    // The size of a regular file; nothing for a stream of unknown length.
    std::optional<std::uint64_t> size() const { return m_size; }
    // The next piece, valid until the next call; empty at the end.
    std::string_view nextPiece();
    // The bytes that the pieces so far held.
    std::uint64_t handedOut() const { return m_handedOut; }
    // Goes back to the first byte of a regular file, which size() tells.
    void restart();
    const std::string& path() const { return m_file->path(); }

    // Reads up to count bytes of a regular file (size() tells) from the byte
    // at offset into `into`, fewer only where the file ends, as the stream
    // reads it; the stream's own reading does not move. Safe on several
    // threads at once. Cancellation is heeded as by nextPiece().
    std::size_t readAt(char* into, std::size_t count, std::uint64_t offset) const;

    // Another stream over the same regular file (size() tells), from the byte
    // at offset to where this stream ends, through a buffer of its own of at
    // most pieceSize bytes. It reads at positions of its own, so that this
    // stream and its parts may be read at the same time, each on a thread of
    // its own; it keeps the file open.
    FileStream partFrom(std::uint64_t offset, std::size_t pieceSize) const;

private:
    FileStream(std::shared_ptr<const File> file, std::uint64_t size, std::uint64_t offset,
               std::size_t pieceSize);

    std::shared_ptr<const File> m_file;
    std::optional<std::uint64_t> m_size;
    // Where the reading of a regular file begins.
    std::uint64_t m_start = 0;
    // Where the reading ends, counted from the start of the file.
    std::uint64_t m_bound = 0;
    std::size_t m_pieceSize = kPieceSize;
    std::uint64_t m_handedOut = 0;
    bool m_atEnd = false;
    std::unique_ptr<char[]> m_buffer;
};

// The failure of a reader that meets a line longer than lineLimit bytes in
// the file at path.
[[noreturn]] void refuseLongLine(const std::string& path, std::uint64_t lineLimit);

// Hands out the lines of a file read through a FileStream, each without its
// line end (LF or CR LF); a last line need not end in a line feed. A line
// longer than lineLimit bytes is refused, as soon as it goes past the limit,
// with a FileException that names the file and the limit.
class FileLines
{
public:
    FileLines(const std::string& path, std::uint64_t streamLimit, std::uint64_t lineLimit)
        : FileLines(FileStream(path, streamLimit), lineLimit)
    {
    }
    FileLines(FileStream stream, std::uint64_t lineLimit)
        : m_stream(std::move(stream)), m_lineLimit(lineLimit)
    {
    }

    std::optional<std::uint64_t> size() const { return m_stream.size(); }
    // The next line, valid until the next call; false after the last line.
    bool nextLine(std::string_view& line);
    // The bytes of the stream that the lines so far took, line ends included.
    std::uint64_t consumed() const { return m_stream.handedOut() - m_rest.size(); }
    // Goes back to the first line of a regular file, which size() tells.
    void restart();

private:
    FileStream m_stream;
    std::uint64_t m_lineLimit;
    std::string_view m_rest;
    // A line begun in an earlier piece.
    std::string m_carried;
    bool m_atEnd = false;
};

} // namespace morvane::framework
