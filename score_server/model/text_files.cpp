#include "model/text_files.h"

namespace morvane::palvero {

namespace {

constexpr std::size_t WriteChunk = 256 * 1024;

} // namespace

TextFileWriter::TextFileWriter(const std::string& path) : m_save(path)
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
    m_save.file().write(m_pending.data(), m_pending.size());
    m_pending.clear();
}

void TextFileWriter::close()
{
    flush();
    m_save.commit();
}

bool TextLines::nextLine(std::string_view& line)
{
    if (m_rest.empty())
        return false;
    const std::size_t lineFeed = m_rest.find('\n');
    if (lineFeed == std::string_view::npos) {
        line = m_rest;
        m_rest = {};
        return true;
    }
    line = m_rest.substr(0, lineFeed);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    m_rest.remove_prefix(lineFeed + 1);
    return true;
}

} // namespace morvane::palvero
