#include "framework/file_read.h"

#include "framework/file.h"
#include "framework/file_exception.h"
#include "framework/memory_budget.h"
#include "framework/number_text.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>

namespace morvane::framework {

namespace {

struct stat statusOf(const File& file)
{
    struct stat status
    {
    };
    if (::fstat(file.descriptor(), &status) != 0) {
        throwFileException(errno, file.path());
    }
    return status;
}

std::string sizeText(std::uint64_t bytes)
{
    if (bytes % kMebibyte == 0) {
        return formatInteger(static_cast<long long>(bytes / kMebibyte)) + " MiB";
    }
    return formatInteger(static_cast<long long>(bytes)) + " bytes";
}

[[noreturn]] void refuseEndlessStream(const std::string& path, std::uint64_t limit)
{
    throw FileException(FileCause::Generic, path, EFBIG,
                        "%1 was not read: it is not a regular file, and it goes on past " +
                            sizeText(limit) + ".");
}

} // namespace

// Opened without waiting, so that a pipe that no program writes gives its
// end at once; reading then waits for data as usual.
File openForReading(const std::string& path)
{
    int descriptor = -1;
    do {
        descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        throwFileException(errno, path);
    }
    File file = File::adopt(descriptor, path);
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags < 0 || ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        throwFileException(errno, path);
    }
    if (S_ISDIR(statusOf(file).st_mode)) {
        throwFileException(EISDIR, path);
    }
    return file;
}

FileContent readWholeFile(const std::string& path, std::uint64_t streamLimit)
{
    File file = openForReading(path);
    return readWholeFile(file, streamLimit);
}

FileContent readWholeFile(File& file, std::uint64_t streamLimit)
{
    const struct stat status = statusOf(file);
    FileContent content;
    const auto grow = [&content](std::size_t capacity) {
        char* data = static_cast<char*>(std::realloc(content.m_data.get(), capacity));
        if (data == nullptr) {
            throw std::bad_alloc();
        }
        static_cast<void>(content.m_data.release());
        content.m_data.reset(data);
    };

    // A file that grew meanwhile is read as far as its size said, one that
    // shrank to where it ends now.
    if (S_ISREG(status.st_mode) && status.st_size > 0) {
        const auto size = static_cast<std::uint64_t>(status.st_size);
        reserveMemoryFor(size, 1);
        grow(static_cast<std::size_t>(size));
        content.m_size = file.read(content.m_data.get(), static_cast<std::size_t>(size));
        file.close();
        return content;
    }

    // Room for one byte more than the limit, which tells a stream that goes on
    // past it. Only the pages that the stream fills are ever touched. Read a
    // piece at a time: some files of /proc refuse a larger read.
    const auto room = static_cast<std::size_t>(streamLimit + 1);
    grow(room);
    while (content.m_size < room) {
        const std::size_t wanted = std::min(FileStream::kPieceSize, room - content.m_size);
        const std::size_t got = file.read(content.m_data.get() + content.m_size, wanted);
        content.m_size += got;
        if (got < wanted) {
            break;
        }
    }
    if (content.m_size > streamLimit) {
        refuseEndlessStream(file.path(), streamLimit);
    }
    grow(std::max<std::size_t>(content.m_size, 1));
    file.close();
    return content;
}

FileStream::FileStream(const std::string& path, std::uint64_t streamLimit)
    : m_file(openForReading(path))
{
    const struct stat status = statusOf(m_file);
    if (S_ISREG(status.st_mode) && status.st_size > 0) {
        m_size = static_cast<std::uint64_t>(status.st_size);
        m_bound = *m_size;
    } else {
        // One byte more than the limit tells a stream that goes on past it.
        m_bound = streamLimit + 1;
    }
}

std::string_view FileStream::nextPiece()
{
    if (!m_file.isOpen()) {
        return {};
    }
    // A file smaller than a piece gets a buffer of its own size.
    const auto pieceSize = static_cast<std::size_t>(std::min<std::uint64_t>(kPieceSize, m_bound));
    if (!m_buffer) {
        m_buffer = std::make_unique_for_overwrite<char[]>(pieceSize);
    }
    const auto wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(pieceSize, m_bound - m_handedOut));
    const std::size_t got = wanted == 0 ? 0 : m_file.read(m_buffer.get(), wanted);
    m_handedOut += got;
    if (!m_size && m_handedOut == m_bound) {
        refuseEndlessStream(m_file.path(), m_bound - 1);
    }
    if (got == 0) {
        m_file.close();
    }
    return {m_buffer.get(), got};
}

bool FileLines::nextLine(std::string_view& line)
{
    m_carried.clear();
    while (true) {
        const std::size_t lineFeed = m_rest.find('\n');
        if (lineFeed != std::string_view::npos) {
            line = m_rest.substr(0, lineFeed);
            m_rest.remove_prefix(lineFeed + 1);
            if (!m_carried.empty()) {
                m_carried += line;
                line = m_carried;
            }
            if (!line.empty() && line.back() == '\r') {
                line.remove_suffix(1);
            }
            return true;
        }
        m_carried += m_rest;
        m_rest = m_atEnd ? std::string_view{} : m_stream.nextPiece();
        if (m_rest.empty()) {
            m_atEnd = true;
            line = m_carried;
            return !m_carried.empty();
        }
    }
}

} // namespace morvane::framework
