/*
 * Splits one byte range of a file into lines through a buffer window that the caller owns. On its
 * first call, next passes over the line that runs in from before the range. It then looks for each
 * line feed in the buffered bytes, reads again from the line's first byte when the window cuts the
 * line, and only measures lines too long for the window. bytesFrom and readFrom move the window.
 * measure walks over as many windows as a long line needs.
 */
#include "model/score_text_piece_lines.h"

namespace morvane::palvero {

// The size is taken once, here; growth of the file afterwards is not seen.
PieceLines::PieceLines(const framework::FileStream& text, std::uint64_t from, std::uint64_t to,
                       std::span<char> buffer, std::uint64_t lineLimit)
    : m_text(text), m_size(text.size().value()), m_to(to), m_buffer(buffer), m_lineLimit(lineLimit),
      m_position(from)
{
}

bool PieceLines::next(PieceLine& line)
{
    if (!m_started) {
        m_started = true;
        // A piece that starts at byte 0 has no line before it to skip.
        if (m_position > 0)
            passOverTheLineBefore();
    }
    if (m_position >= m_to)
        return false;
    std::string_view bytes = bytesFrom(m_position);
    std::size_t lineFeed = bytes.find('\n');
    // Reads again only when the window does not already start at this line; if it does, the line
    // is longer than the buffer and goes to measure below.
    if (lineFeed == std::string_view::npos && !bufferEndsTheFile() &&
        m_bufferOffset != m_position) {
        bytes = readFrom(m_position);
        lineFeed = bytes.find('\n');
    }
    // Empty at the end of the file, for example when the file has shrunk since it was opened.
    if (bytes.empty())
        return false;
    line.offset = m_position;
    line.first = bytes.front();
    if (lineFeed != std::string_view::npos) {
        line.text = bytes.substr(0, lineFeed);
        m_position += lineFeed + 1;
        // For "ab\r\n", text is "ab", length 2, and the position moves on by 4.
        if (!line.text.empty() && line.text.back() == '\r')
            line.text.remove_suffix(1);
        line.length = line.text.size();
    } else if (bufferEndsTheFile()) {
        // The last line, without a line end.
        line.text = bytes;
        line.length = bytes.size();
        m_position += bytes.size();
    } else {
        LineEnd end;
        // At most lineLimit + 1 bytes are measured, so a line just over the limit is caught
        // without walking the rest of it.
        if (!measure(m_position, m_lineLimit + 1, end))
            framework::refuseLongLine(m_text.path(), m_lineLimit);
        line.text = {};
        // A 5000-byte line ending in "\r\n" gives end.bytes 5000 and length 4999.
        line.length = end.bytes - (end.carriageReturn ? 1 : 0);
        m_position += end.bytes + (end.lineFeed ? 1 : 0);
    }
    // Also refuses whole lines that fit in the buffer but exceed the limit.
    if (line.length > m_lineLimit)
        framework::refuseLongLine(m_text.path(), m_lineLimit);
    return true;
}

std::string_view PieceLines::bytesFrom(std::uint64_t offset)
{
    const std::uint64_t bufferEnd = m_bufferOffset + m_bufferBytes;
    // Reads when nothing is buffered yet, when the offset lies outside the window, or at the
    // window's end unless the file ends there; in that case an empty view is returned.
    if (!m_filled || offset < m_bufferOffset || offset > bufferEnd ||
        (offset == bufferEnd && !bufferEndsTheFile()))
        return readFrom(offset);
    return {m_buffer.data() + (offset - m_bufferOffset),
            static_cast<std::size_t>(bufferEnd - offset)};
}

std::string_view PieceLines::readFrom(std::uint64_t offset)
{
    m_bufferOffset = offset;
    // readAt may return fewer bytes than the buffer holds near the end of the file.
    m_bufferBytes = m_text.readAt(m_buffer.data(), m_buffer.size(), offset);
    m_filled = true;
    return {m_buffer.data(), m_bufferBytes};
}

// By the size of the file when it was opened; a file that has since shrunk
// ends where a read comes back short.
bool PieceLines::bufferEndsTheFile() const
{
    return m_bufferBytes < m_buffer.size() || m_bufferOffset + m_bufferBytes >= m_size;
}

bool PieceLines::measure(std::uint64_t start, std::uint64_t most, LineEnd& end)
{
    std::uint64_t at = start;
    // Keeps the last byte before the line feed even when it came from the previous window, so a
    // carriage return split from its line feed is still found.
    char last = 0;
    while (true) {
        const std::string_view bytes = bytesFrom(at);
        const std::size_t lineFeed = bytes.find('\n');
        const std::size_t taken = lineFeed == std::string_view::npos ? bytes.size() : lineFeed;
        if (taken > 0)
            last = bytes[taken - 1];
        at += taken;
        // With lineLimit 100 and most 101, the walk stops once more than 101 bytes have been
        // taken.
        if (at - start > most)
            return false;
        // An empty view means the end of the file: the line ends there without a line feed.
        if (lineFeed != std::string_view::npos || bytes.empty()) {
            end.bytes = at - start;
            end.lineFeed = lineFeed != std::string_view::npos;
            end.carriageReturn = end.lineFeed && last == '\r';
            return true;
        }
    }
}

void PieceLines::passOverTheLineBefore()
{
    // From the byte before the piece: the end of the line before, which is
    // empty when that byte is its line feed.
    LineEnd end;
    // Starting one byte back means that when that byte is a line feed, end.bytes is 0 and the
    // position is unchanged.
    if (!measure(m_position - 1, m_lineLimit + 1, end)) {
        // The line before is over the limit, so this piece hands out nothing.
        m_position = m_to;
        return;
    }
    // From 100 with the next line feed at byte 130: end.bytes is 31, and the position becomes 99 +
    // 31 + 1 = 131.
    m_position = m_position - 1 + end.bytes + (end.lineFeed ? 1 : 0);
}

} // namespace morvane::palvero
