/*
 * Writes work-file text through a one-megabyte buffer while counting each generation's bytes and
 * checking free disk space at intervals. It reads words back through a buffer the caller owns,
 * joining lines that span several reads. The writer checks its limits before it takes any byte of
 * a text. The reader returns views into its buffer or its long-line string, so each word stays
 * valid only until the next call.
 */
#include "work_file_text.h"

#include "word_splitting.h"

#include <algorithm>
#include <cstring>
#include <sys/statvfs.h>

namespace morvane::brevok {

namespace {

constexpr std::size_t BufferSize = std::size_t{1} << 20;

} // namespace

WorkFileWriter::WorkFileWriter(framework::File& file, const WorkLimits& limits)
    : m_file(file), m_maximumGenerationBytes(limits.maximumGenerationBytes),
      m_minimumFreeDiskBytes(limits.minimumFreeDiskBytes),
      m_diskCheckInterval(std::max<std::uint64_t>(limits.diskCheckInterval, 1))
{
    m_buffer.reserve(BufferSize);
}

void WorkFileWriter::write(std::string_view text)
{
    // The comparison subtracts instead of adding, and the count is raised only after the check, so
    // it never exceeds the limit and cannot overflow. With a 512 MB limit and 511 MB already
    // written, a 2 MB text throws before anything changes.
    if (text.size() > m_maximumGenerationBytes - m_generationBytes)
        throw WorkLimitReached::generationSize(m_maximumGenerationBytes);
    m_generationBytes += text.size();
    // The buffer is flushed first so that the text stays in order when a large text then goes
    // straight to the file.
    if (m_buffer.size() + text.size() > BufferSize)
        flush();
    if (text.size() >= BufferSize) {
        checkFreeSpace();
        m_file.write(text.data(), text.size());
        m_bytesWritten += text.size();
        return;
    }
    m_buffer.append(text);
}

void WorkFileWriter::flush()
{
    if (m_buffer.empty())
        return;
    checkFreeSpace();
    m_file.write(m_buffer.data(), m_buffer.size());
    m_bytesWritten += m_buffer.size();
    m_buffer.clear();
}

void WorkFileWriter::checkFreeSpace()
{
    if (m_bytesWritten < m_nextDiskCheck)
        return;
    // The next look is set before the query, so a failing fstatvfs skips the check until another
    // interval has been written.
    m_nextDiskCheck = m_bytesWritten + m_diskCheckInterval;
    struct statvfs disk
    {
    };
    if (::fstatvfs(m_file.descriptor(), &disk) != 0)
        return;
    const std::uint64_t blockSize = disk.f_frsize ? disk.f_frsize : disk.f_bsize;
    const std::uint64_t freeBytes = static_cast<std::uint64_t>(disk.f_bavail) * blockSize;
    const std::uint64_t onePercent = static_cast<std::uint64_t>(disk.f_blocks) * blockSize / 100;
    // The reserve is the larger of the configured minimum and one percent of the file system, so
    // on a 100 GB disk 1 GB must stay free.
    const std::uint64_t floor = std::max(m_minimumFreeDiskBytes, onePercent);
    if (freeBytes < floor)
        throw WorkLimitReached::freeDiskSpace(floor, m_file.path());
}

WordReader::WordReader(framework::File& file, std::vector<char>& buffer)
    : m_file(file), m_buffer(buffer)
{
    if (m_buffer.empty())
        m_buffer.resize(BufferSize);
}

bool WordReader::next(std::string_view& word)
{
    while (!NextWord(m_line, word))
        if (!nextLine())
            return false;
    return true;
}

bool WordReader::refill()
{
    if (m_endOfFile)
        return false;
    m_end = m_file.read(m_buffer.data(), m_buffer.size());
    m_position = 0;
    // A short read marks the end, so the next refill returns false without reading again.
    m_endOfFile = m_end < m_buffer.size();
    return m_end > 0;
}

bool WordReader::nextLine()
{
    m_longLine.clear();
    bool started = false;
    while (true) {
        if (m_position == m_end && !refill()) {
            // The end of the file: a last line without a line end still counts.
            m_line = m_longLine;
            return started;
        }
        started = true;
        const char* begin = m_buffer.data() + m_position;
        const auto available = m_end - m_position;
        const auto* lineFeed = static_cast<const char*>(std::memchr(begin, '\n', available));
        if (!lineFeed) {
            m_longLine.append(begin, available);
            m_position = m_end;
            continue;
        }
        const auto length = static_cast<std::size_t>(lineFeed - begin);
        m_position += length + 1;
        if (m_longLine.empty())
            m_line = std::string_view(begin, length);
        else
            m_line = m_longLine.append(begin, length);
        if (!m_line.empty() && m_line.back() == '\r')
            m_line.remove_suffix(1);
        return true;
    }
}

} // namespace morvane::brevok
