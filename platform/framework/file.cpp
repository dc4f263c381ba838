/*
 * Owns one POSIX file descriptor, move-only, with the path shown in its errors. open and adopt
 * create it. read, readAt and write loop until the whole count is done, retrying after EINTR.
 * Failures become FileException, and any use after close or a move fails with InvalidFile.
 */
#include "framework/file.h"

#include "framework/file_exception.h"
#include "framework/shown_file_name.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace morvane::framework {

namespace {

int openFlags(OpenMode mode)
{
    switch (mode) {
    case OpenMode::ReadOnly:
        return O_RDONLY;
    case OpenMode::ReadWrite:
        return O_RDWR;
    case OpenMode::CreateReadWrite:
        // An existing file is cut to empty.
        return O_RDWR | O_CREAT | O_TRUNC;
    }
    return O_RDONLY;
}

int posixWhence(Whence whence)
{
    switch (whence) {
    case Whence::Begin:
        return SEEK_SET;
    case Whence::Current:
        return SEEK_CUR;
    case Whence::End:
        return SEEK_END;
    }
    return SEEK_SET;
}

} // namespace

File File::open(const std::string& path, OpenMode mode)
{
    int descriptor = -1;
    do {
        // O_CLOEXEC keeps the descriptor out of programs this process starts; for new files the
        // umask narrows 0666.
        descriptor = ::open(path.c_str(), openFlags(mode) | O_CLOEXEC, 0666);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        throwFileException(errno, shownFileName(path));
    }
    // The shown form of the path is kept for every later error.
    return File(descriptor, shownFileName(path));
}

File File::adopt(int descriptor, std::string path)
{
    // The File now owns the descriptor and closes it when it ends. The path is kept as given, not
    // passed through shownFileName.
    return File(descriptor, std::move(path));
}

File::File(int descriptor, std::string path) : m_descriptor(descriptor), m_path(std::move(path)) {}

File::File(File&& other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1)), m_path(std::move(other.m_path))
{
}

File& File::operator=(File&& other) noexcept
{
    // Self-move is skipped, since closing first would lose the descriptor being kept.
    if (this != &other) {
        if (m_descriptor >= 0) {
            ::close(m_descriptor);
        }
        m_descriptor = std::exchange(other.m_descriptor, -1);
        m_path = std::move(other.m_path);
    }
    return *this;
}

File::~File()
{
    if (m_descriptor >= 0) {
        ::close(m_descriptor);
    }
}

void File::requireOpen() const
{
    if (m_descriptor < 0) {
        throw FileException(FileCause::InvalidFile, m_path, EBADF);
    }
}

std::size_t File::read(void* buffer, std::size_t count)
{
    requireOpen();
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    // Short reads are resumed until count bytes or end of file. A result below count means end of
    // file: asking 10 with 4 left returns 4.
    while (done < count) {
        const ssize_t result = ::read(m_descriptor, bytes + done, count - done);
        if (result < 0) {
            if (errno == EINTR) {
                continue;
            }
            throwFileException(errno, m_path);
        }
        if (result == 0) {
            break;
        }
        done += static_cast<std::size_t>(result);
    }
    return done;
}

std::size_t File::readAt(void* buffer, std::size_t count, std::uint64_t offset) const
{
    requireOpen();
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        // pread leaves the file position unchanged, which allows const; each retry reads at offset
        // + done.
        const ssize_t result =
            ::pread(m_descriptor, bytes + done, count - done, static_cast<off_t>(offset + done));
        if (result < 0) {
            if (errno == EINTR) {
                continue;
            }
            throwFileException(errno, m_path);
        }
        if (result == 0) {
            break;
        }
        done += static_cast<std::size_t>(result);
    }
    return done;
}

void File::write(const void* data, std::size_t count)
{
    requireOpen();
    const auto* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t result = ::write(m_descriptor, bytes + done, count - done);
        if (result < 0) {
            if (errno == EINTR) {
                continue;
            }
            throwFileException(errno, m_path);
        }
        // A regular file accepts nothing more only when its device is full.
        if (result == 0) {
            // Turning 0 into ENOSPC keeps the loop from spinning forever.
            throwFileException(ENOSPC, m_path);
        }
        done += static_cast<std::size_t>(result);
    }
}

std::int64_t File::seek(std::int64_t offset, Whence whence)
{
    requireOpen();
    const off_t result = ::lseek(m_descriptor, static_cast<off_t>(offset), posixWhence(whence));
    if (result < 0) {
        throw FileException(FileCause::BadSeek, m_path, errno);
    }
    return static_cast<std::int64_t>(result);
}

std::int64_t File::position() const
{
    requireOpen();
    const off_t result = ::lseek(m_descriptor, 0, SEEK_CUR);
    if (result < 0) {
        throw FileException(FileCause::BadSeek, m_path, errno);
    }
    return static_cast<std::int64_t>(result);
}

std::int64_t File::size() const
{
    requireOpen();
    struct stat status
    {
    };
    if (::fstat(m_descriptor, &status) != 0) {
        throwFileException(errno, m_path);
    }
    // The size comes from fstat and does not depend on the current position.
    return static_cast<std::int64_t>(status.st_size);
}

void File::close()
{
    if (m_descriptor < 0) {
        return;
    }
    // Linux releases the descriptor even when close fails, and an interrupted
    // close has still closed it.
    const int descriptor = std::exchange(m_descriptor, -1);
    if (::close(descriptor) != 0 && errno != EINTR) {
        throwFileException(errno, m_path);
    }
}

} // namespace morvane::framework
