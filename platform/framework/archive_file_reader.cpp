/*
 * Keeps a nonempty regular file open to stream from, and reads anything else whole, up to
 * streamLimit. readFrom builds a fresh ArchiveReader on whichever source holds the bytes.
 */
#include "framework/archive_file_reader.h"

#include "framework/file_exception.h"

#include <cerrno>
#include <sys/stat.h>

namespace morvane::framework {

ArchiveFileReader::ArchiveFileReader(const std::string& path, std::uint64_t streamLimit)
    : m_file(openForReading(path))
{
    struct stat status
    {
    };
    if (::fstat(m_file.descriptor(), &status) != 0)
        throwFileException(errno, path);
    // A regular file that reports 0 bytes is read whole too, so its content is found by reading
    // rather than trusted to its size.
    if (S_ISREG(status.st_mode) && status.st_size > 0) {
        m_size = static_cast<std::uint64_t>(status.st_size);
        return;
    }
    m_content = readWholeFile(m_file, streamLimit);
    m_size = m_content.size();
}

ArchiveReader& ArchiveFileReader::readFrom(std::uint64_t offset)
{
    // The old reader is destroyed first, because its close() seeks the file, which would otherwise
    // move the new reader's start.
    m_reader.reset();
    if (m_file.isOpen()) {
        m_file.seek(static_cast<std::int64_t>(offset), Whence::Begin);
        return m_reader.emplace(m_file);
    }
    return m_reader.emplace(m_content.bytes().subspan(static_cast<std::size_t>(offset)));
}

} // namespace morvane::framework
