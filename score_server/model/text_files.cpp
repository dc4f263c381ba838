#include "model/text_files.h"

#include "framework/memory_budget.h"

#include <cstring>

namespace morvane::palvero {

namespace {

constexpr std::size_t ReadChunk = 256 * 1024;
constexpr std::size_t WriteChunk = 256 * 1024;

} // namespace

void writeTextFile(const std::string& path, std::string_view text)
{
    framework::File file = framework::File::open(path, framework::OpenMode::CreateReadWrite);
    file.write(text.data(), text.size());
    file.close();
}

TextFileWriter::TextFileWriter(const std::string& path)
    : m_file(framework::File::open(path, framework::OpenMode::CreateReadWrite))
{
    m_pending.reserve(WriteChunk);
}

void TextFileWriter::flushWhenFull()
{
    if (m_pending.size() >= WriteChunk)
        flush();
}

void TextFileWriter::flush()
{
    m_file.write(m_pending.data(), m_pending.size());
    m_pending.clear();
}

void TextFileWriter::close()
{
    flush();
    m_file.close();
}

TextLineReader::TextLineReader(const std::string& path)
    : m_file(framework::File::open(path, framework::OpenMode::ReadOnly))
{
}

bool TextLineReader::fill()
{
    if (m_atEnd)
        return false;
    // Keep the unfinished line at the front and make room behind it.
    const std::size_t kept = m_bufferEnd - m_lineStart;
    if (m_lineStart > 0 && kept > 0)
        std::memmove(m_buffer.data(), m_buffer.data() + m_lineStart, kept);
    m_lineStart = 0;
    m_bufferEnd = kept;
    if (m_buffer.size() < kept + ReadChunk) {
        // The buffer grows only for a line longer than it; that must fit in memory.
        framework::reserveMemoryFor(kept + ReadChunk - m_buffer.size(), 1);
        m_buffer.resize(kept + ReadChunk);
    }
    const std::size_t got = m_file.read(m_buffer.data() + kept, ReadChunk);
    m_bufferEnd += got;
    if (got < ReadChunk)
        m_atEnd = true;
    return got > 0;
}

bool TextLineReader::nextLine(std::string_view& line)
{
    std::size_t searchFrom = m_lineStart;
    for (;;) {
        const char* begin = m_buffer.data();
        const void* lineFeed = std::memchr(begin + searchFrom, '\n', m_bufferEnd - searchFrom);
        if (lineFeed != nullptr) {
            const auto end = static_cast<std::size_t>(static_cast<const char*>(lineFeed) - begin);
            std::size_t length = end - m_lineStart;
            if (length > 0 && begin[end - 1] == '\r')
                --length;
            line = std::string_view(begin + m_lineStart, length);
            m_lineStart = end + 1;
            return true;
        }
        const std::size_t searched = m_bufferEnd - m_lineStart;
        if (!fill()) {
            // The last line of a file need not end in a line feed.
            if (m_lineStart == m_bufferEnd)
                return false;
            line = std::string_view(m_buffer.data() + m_lineStart, m_bufferEnd - m_lineStart);
            m_lineStart = m_bufferEnd;
            return true;
        }
        searchFrom = m_lineStart + searched;
    }
}

} // namespace morvane::palvero
