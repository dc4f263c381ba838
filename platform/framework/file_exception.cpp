#include "framework/file_exception.h"

#include "framework/message_template.h"
#include "framework/path_names.h"

#include <cerrno>
#include <string_view>
#include <sys/stat.h>
#include <utility>

namespace morvane::framework {

namespace {

std::string_view messagePattern(FileCause cause)
{
    switch (cause) {
    case FileCause::None:
        return "No error occurred.";
    case FileCause::Generic:
        break;
    case FileCause::FileNotFound:
        return "%1 was not found.";
    case FileCause::BadPath:
        return "%1 contains an invalid path.";
    case FileCause::TooManyOpenFiles:
        return "%1 could not be opened because there are too many open files.";
    case FileCause::AccessDenied:
        return "Access to %1 was denied.";
    case FileCause::InvalidFile:
        return "An invalid file handle was associated with %1.";
    case FileCause::RemoveCurrentDir:
        return "%1 could not be removed because it is the current directory.";
    case FileCause::DirectoryFull:
        return "%1 could not be created because the directory is full.";
    case FileCause::BadSeek:
        return "Seek failed on %1";
    case FileCause::HardIO:
        return "A hardware I/O error was reported while accessing %1.";
    case FileCause::SharingViolation:
        return "A sharing violation occurred while accessing %1.";
    case FileCause::LockViolation:
        return "A locking violation occurred while accessing %1.";
    case FileCause::DiskFull:
        return "Disk full while accessing %1.";
    case FileCause::EndOfFile:
        return "An attempt was made to access %1 past its end.";
    }
    return "An unknown error occurred while accessing %1.";
}

bool missing(const std::string& path)
{
    struct stat status
    {
    };
    return ::stat(path.c_str(), &status) != 0 && errno == ENOENT;
}

// The folder on the way to `path` that does not exist, the one nearest the
// root; empty when the folder that would hold the file is there.
std::string missingFolderOf(const std::string& path)
{
    std::string folder = directoryOf(path);
    if (!missing(folder))
        return {};
    for (std::string parent = directoryOf(folder); parent != folder && missing(parent);
         parent = directoryOf(folder))
        folder = std::move(parent);
    return folder;
}

} // namespace

FileException::FileException(FileCause cause, std::string fileName, int osError)
    : m_cause(cause), m_fileName(std::move(fileName)), m_osError(osError),
      m_message(fileCauseMessage(cause, m_fileName))
{
}

FileException::FileException(FileCause cause, std::string fileName, int osError,
                             std::string_view pattern)
    : m_cause(cause), m_fileName(std::move(fileName)), m_osError(osError),
      m_message(fillMessageTemplate(pattern, m_fileName))
{
}

FileException FileException::withMessage(FileCause cause, std::string fileName, int osError,
                                         std::string message)
{
    FileException failure(cause, std::move(fileName), osError);
    failure.m_message = std::move(message);
    return failure;
}

std::string fileCauseMessage(FileCause cause, const std::string& fileName)
{
    return fillMessageTemplate(messagePattern(cause), fileName);
}

FileCause fileCauseFromErrno(int err)
{
    switch (err) {
    case 0:
        return FileCause::None;
    case ENOENT:
        return FileCause::FileNotFound;
    // A component that is not a directory, a name too long, a symbolic link
    // loop and a name the file system rejects all make the path unusable.
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL:
        return FileCause::BadPath;
    case EMFILE:
    case ENFILE:
        return FileCause::TooManyOpenFiles;
    // Opening a directory as a file or writing on a read-only file system is
    // refused just like a missing permission.
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return FileCause::AccessDenied;
    case EBADF:
        return FileCause::InvalidFile;
    case ESPIPE:
        return FileCause::BadSeek;
    case EIO:
        return FileCause::HardIO;
    // Another process holds the file: a running program, a busy device or a
    // non-blocking descriptor that would have to wait.
    case ETXTBSY:
    case EBUSY:
    case EWOULDBLOCK:
        return FileCause::SharingViolation;
    case ENOLCK:
        return FileCause::LockViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return FileCause::DiskFull;
    default:
        return FileCause::Generic;
    }
}

FileException fileExceptionFor(int err, std::string fileName)
{
    // The process's file-size limit leaves no room just as a full disk does,
    // yet the user should learn that the disk is not to blame.
    if (err == EFBIG)
        return {FileCause::DiskFull, std::move(fileName), err,
                "File too large while accessing %1."};
    // A file is missing because its folder is: the folder is what to look for.
    if (err == ENOENT) {
        if (const std::string folder = missingFolderOf(fileName); !folder.empty()) {
            std::string message = fileCauseMessage(FileCause::FileNotFound, folder);
            return FileException::withMessage(FileCause::FileNotFound, std::move(fileName), err,
                                              std::move(message));
        }
    }
    return {fileCauseFromErrno(err), std::move(fileName), err};
}

void throwFileException(int err, std::string fileName)
{
    throw fileExceptionFor(err, std::move(fileName));
}

} // namespace morvane::framework
