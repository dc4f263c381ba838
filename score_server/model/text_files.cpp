/*
 * Gathers text in memory and writes it to the framework's save each time a chunk fills; the save
 * is committed only by close.
 */
#include "model/text_files.h"

namespace morvane::palvero {

namespace {

constexpr std::size_t WriteChunk = 1024 * 1024;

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

} // namespace morvane::palvero
