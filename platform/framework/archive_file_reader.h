// An archive read from a file. A regular file is read through the archive
// reader's buffer as the reader goes, so that a large archive never stands
// in memory whole; anything else (a pipe, a device) is read whole first, up
// to a limit that no real archive reaches, so that the reader can bound the
// counts it reads by the bytes there are.
#pragma once

#include "framework/archive_reader.h"
#include "framework/file.h"
#include "framework/file_read.h"

#include <cstdint>
#include <optional>
#include <string>

namespace morvane::framework {

class ArchiveFileReader
{
public:
    // Opens the file for reading only. Failures are FileExceptions naming the path.
    ArchiveFileReader(const std::string& path, std::uint64_t streamLimit);

    // The file's size in bytes.
    std::uint64_t size() const { return m_size; }
    // A reader of the archive that begins at offset, which must be at most size().
    ArchiveReader& readFrom(std::uint64_t offset);
    // Where in the file the byte after the last one the reader used lies.
    std::uint64_t position() const { return m_size - m_reader->bytesLeft(); }

private:
    File m_file;
    FileContent m_content;
    std::uint64_t m_size = 0;
    std::optional<ArchiveReader> m_reader;
};

} // namespace morvane::framework
