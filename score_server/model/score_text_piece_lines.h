// The lines of one piece of a score text, found without copying them.
#pragma once

#include "framework/file_read.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace morvane::palvero {

// A line of the text, without its line end.
struct PieceLine
{
    // Where its first byte stands in the file, and its bytes.
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    // Its first byte, when it has one.
    char first = 0;
    // The whole line, when it fits in the buffer; else empty.
    std::string_view text;

    bool whole() const { return text.size() == length; }
    // As much of the line as tells what statement it is.
    std::string_view head() const { return {&first, length > 0 ? 1u : 0u}; }
};

// Hands out the lines of a regular file that begin at a byte from `from` up
// to `to`, as framework::FileLines reads them (a line ends at a line feed, a
// carriage return before that is no part of it, the last line need not end
// in one, and a line longer than lineLimit is refused with the same
// failure), through a buffer that the caller owns. No line is ever copied:
// a line that the end of the buffer cuts is read again from its first byte,
// and a line that does not fit in the buffer is only measured, so that a
// thread that reads a piece holds no more than its buffer, however long the
// lines. The line that runs into the piece from before `from` is passed
// over; where it is longer than lineLimit, the piece hands out nothing, since
// the piece in which that line begins refuses it.
class PieceLines
{
public:
    PieceLines(const framework::FileStream& text, std::uint64_t from, std::uint64_t to,
               std::span<char> buffer, std::uint64_t lineLimit);

    // The next line, whose text lasts until the next call; false after the
    // last line that begins in the piece.
    bool next(PieceLine& line);

private:
    // How a line that begins at some byte ends.
    struct LineEnd
    {
        // The bytes before its line feed, or before the end of the file.
        std::uint64_t bytes = 0;
        bool lineFeed = false;
        bool carriageReturn = false;
    };

    // The bytes of the file from offset to the end of the buffer, which is
    // read from there when it does not hold them; empty at the end of the file.
    std::string_view bytesFrom(std::uint64_t offset);
    std::string_view readFrom(std::uint64_t offset);
    // Whether the buffer holds the file's last byte.
    bool bufferEndsTheFile() const;
    // How the line that begins at `start` ends; false when it goes on past
    // `most` bytes, which are then all it has read.
    bool measure(std::uint64_t start, std::uint64_t most, LineEnd& end);
    void passOverTheLineBefore();

    const framework::FileStream& m_text;
    std::uint64_t m_size;
    std::uint64_t m_to;
    std::span<char> m_buffer;
    std::uint64_t m_lineLimit;
    // Where the next line begins.
    std::uint64_t m_position;
    bool m_started = false;
    // What the buffer holds: the bytes from m_bufferOffset on.
    std::uint64_t m_bufferOffset = 0;
    std::size_t m_bufferBytes = 0;
    bool m_filled = false;
};

} // namespace morvane::palvero
