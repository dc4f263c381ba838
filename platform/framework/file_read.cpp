#include "framework/file_read.h"

#include "framework/cancellation.h"
#include "framework/file.h"
#include "framework/file_exception.h"
#include "framework/memory_budget.h"
#include "framework/number_text.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <new>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morvane::framework {

namespace {

// How long a wait for a pipe to bring more goes between two looks at the
// cancellation request.
constexpr int kCancellationLookMilliseconds = 100;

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

// A file that tells its size; the others are read until they end.
bool hasSize(const struct stat& status)
{
    return S_ISREG(status.st_mode) && status.st_size > 0;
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

[[noreturn]] void refuseLargeFile(const std::string& path, std::uint64_t limit)
{
    throw FileException(FileCause::Generic, path, EFBIG,
                        "%1 was not read: it is larger than " + sizeText(limit) +
                            ", the most that a file of its kind holds.");
}

// Reads up to count bytes of a regular file; fewer only at its end.
std::size_t readFromFile(File& file, char* buffer, std::size_t count)
{
    throwIfCancelled();
    return file.read(buffer, count);
}

// The same from the byte at offset.
std::size_t readFromFileAt(const File& file, char* buffer, std::size_t count, std::uint64_t offset)
{
    throwIfCancelled();
    return file.readAt(buffer, count, offset);
}

// Reads what a stream brings, up to count bytes, as soon as it brings any;
// 0 at its end. A stream opened without waiting (openForReading) that brings
// nothing is waited for until cancellation is requested.
std::size_t readFromStream(const File& file, char* buffer, std::size_t count)
{
    while (true) {
        throwIfCancelled();
        const ssize_t got = ::read(file.descriptor(), buffer, count);
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            throwFileException(errno, file.path());
        }
        pollfd readable{file.descriptor(), POLLIN, 0};
        if (::poll(&readable, 1, kCancellationLookMilliseconds) < 0 && errno != EINTR) {
            throwFileException(errno, file.path());
        }
    }
}

} // namespace

// Fills a FileContent from a file, growing it with realloc so that a
// stream's room beyond what it brought is never touched.
class WholeFileReading
{
public:
    WholeFileReading(File& file, std::uint64_t limit) : m_file(file), m_limit(limit)
    {
        const struct stat status = statusOf(file);
        m_regular = hasSize(status);
        if (m_regular) {
            const auto size = static_cast<std::uint64_t>(status.st_size);
            if (size > limit) {
                refuseLargeFile(file.path(), limit);
            }
            reserveMemoryFor(size, 1);
            // A file that grew meanwhile is read as far as its size said, one
            // that shrank to where it ends now.
            m_room = static_cast<std::size_t>(size);
        } else {
            // One byte more than the limit tells a stream that goes on past it.
            m_room = static_cast<std::size_t>(limit + 1);
        }
        grow(m_room);
    }

    // Reads until the content holds `size` bytes or the file ends.
    void readUpTo(std::size_t size)
    {
        size = std::min(size, m_room);
        while (m_content.m_size < size) {
            // A piece at a time: some files of /proc refuse a larger read.
            const std::size_t wanted = std::min(FileStream::kPieceSize, size - m_content.m_size);
            char* into = m_content.m_data.get() + m_content.m_size;
            const std::size_t got = m_regular ? readFromFile(m_file, into, wanted)
                                              : readFromStream(m_file, into, wanted);
            m_content.m_size += got;
            if (got == 0 || (m_regular && got < wanted)) {
                return;
            }
        }
    }

    std::string_view text() const { return m_content.text(); }

    FileContent finish()
    {
        readUpTo(m_room);
        if (m_content.m_size > m_limit) {
            refuseEndlessStream(m_file.path(), m_limit);
        }
        grow(std::max<std::size_t>(m_content.m_size, 1));
        m_file.close();
        return std::move(m_content);
    }

private:
    void grow(std::size_t capacity)
    {
        char* data = static_cast<char*>(std::realloc(m_content.m_data.get(), capacity));
        if (data == nullptr) {
            throw std::bad_alloc();
        }
        static_cast<void>(m_content.m_data.release());
        m_content.m_data.reset(data);
    }

    File& m_file;
    std::uint64_t m_limit;
    bool m_regular = false;
    std::size_t m_room = 0;
    FileContent m_content;
};

// Opened without waiting, so that a pipe that no program writes gives its
// end at once. The descriptor stays so: a read of a stream that has nothing
// yet returns at once, and the readers here wait for more in short steps
// between which they look for a cancellation request. A regular file reads
// the same either way.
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
    if (S_ISDIR(statusOf(file).st_mode)) {
        throwFileException(EISDIR, path);
    }
    return file;
}

FileContent readWholeFile(const std::string& path, std::uint64_t limit)
{
    File file = openForReading(path);
    return readWholeFile(file, limit);
}

FileContent readWholeFile(File& file, std::uint64_t limit)
{
    return WholeFileReading(file, limit).finish();
}

std::optional<FileContent> readWholeFileBeginningWith(const std::string& path, std::uint64_t limit,
                                                      std::string_view head)
{
    File file = openForReading(path);
    WholeFileReading reading(file, limit);
    reading.readUpTo(head.size());
    if (!reading.text().starts_with(head)) {
        return std::nullopt;
    }
    return reading.finish();
}

FileStream::FileStream(const std::string& path, std::uint64_t streamLimit)
    : m_file(std::make_shared<const File>(openForReading(path)))
{
    const struct stat status = statusOf(*m_file);
    if (hasSize(status)) {
        m_size = static_cast<std::uint64_t>(status.st_size);
        m_bound = *m_size;
    } else {
        // One byte more than the limit tells a stream that goes on past it.
        m_bound = streamLimit + 1;
    }
}

FileStream::FileStream(std::shared_ptr<const File> file, std::uint64_t size, std::uint64_t offset,
                       std::size_t pieceSize)
    : m_file(std::move(file)), m_size(size), m_start(std::min(offset, size)), m_bound(size),
      m_pieceSize(pieceSize)
{
}

FileStream FileStream::partFrom(std::uint64_t offset, std::size_t pieceSize) const
{
    return FileStream(m_file, m_size.value(), offset, pieceSize);
}

std::string_view FileStream::nextPiece()
{
    if (m_atEnd) {
        return {};
    }
    // A file smaller than a piece gets a buffer of its own size.
    const std::uint64_t length = m_bound - m_start;
    const auto pieceSize = static_cast<std::size_t>(std::min<std::uint64_t>(m_pieceSize, length));
    if (!m_buffer) {
        m_buffer = std::make_unique_for_overwrite<char[]>(pieceSize);
    }
    const auto wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(pieceSize, length - m_handedOut));
    std::size_t got = 0;
    if (wanted > 0) {
        got = m_size ? readFromFileAt(*m_file, m_buffer.get(), wanted, m_start + m_handedOut)
                     : readFromStream(*m_file, m_buffer.get(), wanted);
    }
    m_handedOut += got;
    if (!m_size && m_handedOut == m_bound) {
        refuseEndlessStream(m_file->path(), m_bound - 1);
    }
    m_atEnd = got == 0;
    return {m_buffer.get(), got};
}

std::size_t FileStream::readAt(char* into, std::size_t count, std::uint64_t offset) const
{
    if (offset >= m_bound) {
        return 0;
    }
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(count, m_bound - offset));
    return readFromFileAt(*m_file, into, wanted, offset);
}

void FileStream::restart()
{
    m_handedOut = 0;
    m_atEnd = false;
}

bool FileLines::nextLine(std::string_view& line)
{
    m_carried.clear();
    while (true) {
        const std::size_t lineFeed = m_rest.find('\n');
        const std::size_t taken = lineFeed == std::string_view::npos ? m_rest.size() : lineFeed;
        // A carriage return before the line feed is no part of the line.
        if (m_carried.size() + taken > m_lineLimit + 1) {
            refuseLongLine(m_stream.path(), m_lineLimit);
        }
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
            if (line.size() > m_lineLimit) {
                refuseLongLine(m_stream.path(), m_lineLimit);
            }
            return true;
        }
        m_carried += m_rest;
        m_rest = m_atEnd ? std::string_view{} : m_stream.nextPiece();
        if (m_rest.empty()) {
            m_atEnd = true;
            if (m_carried.size() > m_lineLimit) {
                refuseLongLine(m_stream.path(), m_lineLimit);
            }
            line = m_carried;
            return !m_carried.empty();
        }
    }
}

void FileLines::restart()
{
    m_stream.restart();
    m_rest = {};
    m_carried.clear();
    m_atEnd = false;
}

void refuseLongLine(const std::string& path, std::uint64_t lineLimit)
{
    throw FileException(FileCause::Generic, path, EFBIG,
                        "%1 was not read: a line of it is longer than " + sizeText(lineLimit) +
                            ".");
}

} // namespace morvane::framework
