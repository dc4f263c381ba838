#include "framework/file_save.h"

#include "framework/extended_attributes.h"
#include "framework/file_exception.h"
#include "framework/path_names.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace morvane::framework {

namespace {

// As many as the system itself follows in one path.
constexpr int kMostLinksFollowed = 40;
constexpr std::size_t kCopyPiece = 1024 * 1024;
// The scratch file of an existing target is private until it takes the
// target's mode; one for a new file is made as the plain file would be.
constexpr mode_t kPrivateMode = 0600;
constexpr mode_t kCreationMode = 0666;

std::string linkText(const std::string& link, const std::string& target)
{
    std::string text(256, '\0');
    for (;;) {
        const ssize_t length = ::readlink(link.c_str(), text.data(), text.size());
        if (length < 0) {
            throwFileException(errno, target);
        }
        if (static_cast<std::size_t>(length) < text.size()) {
            text.resize(static_cast<std::size_t>(length));
            return text;
        }
        text.resize(text.size() * 2);
    }
}

// The file that the symbolic links starting at path end at: path itself when
// it is no link, a missing file for a dangling link.
std::string followLinks(const std::string& path)
{
    std::string current = path;
    for (int followed = 0;; ++followed) {
        struct stat status
        {
        };
        if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return current;
        }
        if (followed == kMostLinksFollowed) {
            throwFileException(ELOOP, path);
        }
        const std::string next = linkText(current, path);
        current = next.starts_with('/') ? next : directoryOf(current) + '/' + next;
    }
}

// Opening the target for writing, without changing it, tells whether the
// user may write it, just as a plain open would. Besides regular files only
// character devices (such as /dev/null) are written; a pipe, which could
// block the program, and a socket are refused.
void requireWritable(const std::string& path, const struct stat& status, const std::string& target)
{
    if (S_ISDIR(status.st_mode)) {
        throwFileException(EISDIR, target);
    }
    if (!S_ISREG(status.st_mode) && !S_ISCHR(status.st_mode)) {
        throwFileException(EACCES, target);
    }
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        throwFileException(errno, target);
    }
    ::close(descriptor);
}

std::string temporaryDirectory()
{
    const char* directory = std::getenv("TMPDIR");
    return directory != nullptr && *directory != '\0' ? directory : "/tmp";
}

// Makes the rename itself survive a crash; a failure here loses nothing
// that is not already in place.
void syncDirectory(const std::string& directory)
{
    const int descriptor = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

// Reserves the disk space for the new content before a byte of the target
// changes, so that a full disk leaves it as it was. File systems that cannot
// reserve space are written without.
void reserveRoom(File& target, std::int64_t size)
{
    if (size > 0 && ::fallocate(target.descriptor(), FALLOC_FL_KEEP_SIZE, 0, size) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS) {
        throwFileException(errno, target.path());
    }
}

void copyContent(File& from, File& to, std::int64_t size)
{
    from.seek(0, Whence::Begin);
    std::vector<char> piece(std::min(static_cast<std::size_t>(size), kCopyPiece));
    for (auto left = static_cast<std::size_t>(size); left > 0;) {
        const std::size_t got = from.read(piece.data(), std::min(left, piece.size()));
        if (got == 0) {
            throw FileException(FileCause::EndOfFile, to.path(), EIO);
        }
        to.write(piece.data(), got);
        left -= got;
    }
}

} // namespace

FileSave::FileSave(std::string target) : m_target(std::move(target))
{
    if (m_target.empty()) {
        throwFileException(ENOENT, m_target);
    }
    m_resolvedTarget = followLinks(m_target);
    struct stat status
    {
    };
    if (::stat(m_resolvedTarget.c_str(), &status) == 0) {
        requireWritable(m_resolvedTarget, status, m_target);
        m_existing = status;
        m_inPlace = S_ISCHR(status.st_mode) || status.st_nlink > 1;
    } else if (errno != ENOENT) {
        throwFileException(errno, m_target);
    }
    openScratchFile();
}

void FileSave::openScratchFile()
{
    if (!m_inPlace) {
        const int error = openScratchFileIn(directoryOf(m_resolvedTarget));
        if (error == 0) {
            keepOwnerOrWriteInPlace();
            return;
        }
        // A file that may be written in a directory where no new file can
        // be made is written in place.
        const bool directoryRefuses = error == EACCES || error == EPERM || error == EROFS;
        if (!m_existing || !directoryRefuses) {
            throwFileException(error, m_target);
        }
        m_inPlace = true;
    }
    if (const int error = openScratchFileIn(temporaryDirectory()); error != 0) {
        throwFileException(error, m_target);
    }
}

int FileSave::openScratchFileIn(const std::string& directory)
{
    return m_scratch.open(directory, m_existing ? kPrivateMode : kCreationMode, m_target);
}

// A file renamed over the target takes its owner and group where the
// process may give them; where it may not, the target is written in place.
void FileSave::keepOwnerOrWriteInPlace()
{
    if (!m_existing) {
        return;
    }
    struct stat scratch
    {
    };
    const int descriptor = m_scratch.file().descriptor();
    if (::fstat(descriptor, &scratch) != 0 ||
        ((scratch.st_uid != m_existing->st_uid || scratch.st_gid != m_existing->st_gid) &&
         ::fchown(descriptor, m_existing->st_uid, m_existing->st_gid) != 0)) {
        m_inPlace = true;
    }
}

void FileSave::commit()
{
    // Attributes go on last: writing the content or giving the file its
    // owner would drop a file capability again.
    if (!m_inPlace && m_existing &&
        !copyExtendedAttributes(m_resolvedTarget, m_scratch.file().descriptor())) {
        m_inPlace = true;
    }
    if (m_inPlace) {
        writeTargetInPlace();
    } else {
        replaceTarget();
    }
}

// A new file keeps the permissions that making the scratch file gave it, as
// creating the file would have. The mode goes on after the ACL, which it
// agrees with: the group bits of a file with an ACL are the ACL's mask.
void FileSave::replaceTarget()
{
    const int descriptor = m_scratch.file().descriptor();
    if ((m_existing && ::fchmod(descriptor, m_existing->st_mode & 07777) != 0) ||
        ::fsync(descriptor) != 0) {
        throwFileException(errno, m_target);
    }
    if (const int error = m_scratch.replace(m_resolvedTarget); error != 0) {
        throwFileException(error, m_target);
    }
    syncDirectory(directoryOf(m_resolvedTarget));
}

void FileSave::writeTargetInPlace()
{
    File& scratch = m_scratch.file();
    const std::int64_t size = scratch.size();
    const int descriptor = ::open(m_resolvedTarget.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        throwFileException(errno, m_target);
    }
    File target = File::adopt(descriptor, m_target);
    const bool regular = S_ISREG(m_existing->st_mode);
    if (regular) {
        reserveRoom(target, size);
    }
    copyContent(scratch, target, size);
    if (regular && (::ftruncate(descriptor, size) != 0 || ::fsync(descriptor) != 0)) {
        throwFileException(errno, m_target);
    }
    target.close();
}

void saveWholeFile(const std::string& path, std::string_view bytes)
{
    FileSave save(path);
    save.file().write(bytes.data(), bytes.size());
    save.commit();
}

} // namespace morvane::framework
