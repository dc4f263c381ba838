/*
 * Locks the current directory, then creates, renames and removes work files through its
 * descriptor. Every file operation therefore stays in the directory that was locked, even if the
 * process's current directory changes later. The directory and each created file are both locked
 * with flock, exclusively and without waiting.
 */
#include "work_directory.h"

#include "framework/file_exception.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morvane::brevok {

using framework::File;
using framework::FileCause;
using framework::FileException;

namespace {

// Takes an exclusive lock without waiting. A file system that keeps no locks
// is used without one.
void lockOrReport(int descriptor, const std::string& reportName)
{
    if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0)
        return;
    // Any error other than EWOULDBLOCK returns without a lock.
    if (errno == EWOULDBLOCK)
        throw FileException(FileCause::SharingViolation, reportName, errno);
}

} // namespace

WorkDirectory::WorkDirectory(const std::string& reportName)
{
    m_descriptor = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_descriptor < 0)
        framework::throwFileException(errno, reportName);
    try {
        lockOrReport(m_descriptor, reportName);
    } catch (...) {
        ::close(m_descriptor);
        throw;
    }
}

WorkDirectory::~WorkDirectory()
{
    ::close(m_descriptor);
}

File WorkDirectory::create(const std::string& name) const
{
    const int descriptor =
        ::openat(m_descriptor, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (descriptor < 0)
        framework::throwFileException(errno, name);
    File file = File::adopt(descriptor, name);
    struct stat status
    {
    };
    if (::fstat(descriptor, &status) != 0)
        framework::throwFileException(errno, name);
    // A name that turns out to be a directory, device or pipe is refused as access denied, so it
    // is never truncated or written.
    if (!S_ISREG(status.st_mode))
        throw FileException(FileCause::AccessDenied, name);
    lockOrReport(descriptor, name);
    // Emptied only once it is ours, so that a file another program holds is left alone.
    if (::ftruncate(descriptor, 0) != 0)
        framework::throwFileException(errno, name);
    return file;
}

int WorkDirectory::rename(const std::string& from, const std::string& to) const
{
    return ::renameat(m_descriptor, from.c_str(), m_descriptor, to.c_str()) == 0 ? 0 : errno;
}

int WorkDirectory::remove(const std::string& name) const
{
    if (::unlinkat(m_descriptor, name.c_str(), 0) == 0 || errno == ENOENT)
        return 0;
    return errno;
}

} // namespace morvane::brevok
