#include "framework/scratch_file.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morvane::framework {

namespace {

// Every scratch file that has a name has this one, with six letters or
// digits after it; no other name is ever taken for a scratch file.
constexpr std::string_view kNamePrefix = ".morvane-save-";
constexpr std::string_view kNameLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kNameRandomLength = 6;
constexpr int kNameAttempts = 100;

std::string freshName(const std::string& directory)
{
    unsigned char random[kNameRandomLength] = {};
    // Fewer random bytes only make a clash likelier, which the callers'
    // exclusive creation catches.
    if (::getrandom(random, sizeof random, 0) < 0) {
        random[0] = static_cast<unsigned char>(::getpid());
    }
    std::string name = directory + '/' + std::string(kNamePrefix);
    for (const unsigned char byte : random) {
        name += kNameLetters[byte % kNameLetters.size()];
    }
    return name;
}

void lockExclusively(int descriptor)
{
    while (::flock(descriptor, LOCK_EX) != 0 && errno == EINTR) {
    }
}

// A name that a save made, and not a user's file that merely begins like one.
bool isScratchName(std::string_view name)
{
    if (!name.starts_with(kNamePrefix)) {
        return false;
    }
    const std::string_view random = name.substr(kNamePrefix.size());
    return random.size() == kNameRandomLength &&
           random.find_first_not_of(kNameLetters) == std::string_view::npos;
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A scratch file that is being written is locked by its save for as long as
// the save lives; one that nobody locks was left by a save that ended before
// it could remove it (a killed process, or a program of an earlier make that
// did not lock). Such files are removed; failures are ignored, since they
// only leave things as they were.
void removeAbandonedScratchFiles(const std::string& directory)
{
    DIR* entries = ::opendir(directory.c_str());
    if (entries == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(entries)) {
        if (!isScratchName(entry->d_name)) {
            continue;
        }
        const std::string path = directory + '/' + entry->d_name;
        struct stat named
        {
        };
        if (::lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) {
            continue;
        }
        const int descriptor =
            ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (descriptor < 0) {
            continue;
        }
        struct stat opened
        {
        };
        struct stat stillNamed
        {
        };
        // The name is removed while the lock is held, so that a save that
        // made the file a moment ago sees, once it holds the lock itself,
        // that its file lost its name.
        if (::fstat(descriptor, &opened) == 0 && sameFile(opened, named) &&
            ::flock(descriptor, LOCK_EX | LOCK_NB) == 0 &&
            ::lstat(path.c_str(), &stillNamed) == 0 && sameFile(stillNamed, opened)) {
            ::unlink(path.c_str());
        }
        ::close(descriptor);
    }
    ::closedir(entries);
}

// A kernel or file system without unnamed temporary files.
bool unnamedFilesUnsupported(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

} // namespace

ScratchFile::~ScratchFile()
{
    m_file = File();
    if (m_named) {
        ::unlink(m_path.c_str());
    }
}

int ScratchFile::open(const std::string& directory, mode_t mode, const std::string& failureName)
{
    m_directory = directory;
    const int error = openUnnamed(mode, failureName);
    if (error == 0 || !unnamedFilesUnsupported(error)) {
        return error;
    }
    removeAbandonedScratchFiles(m_directory);
    return openNamed(mode, failureName);
}

// The unnamed file is reached by name through /proc, which also links it
// into its directory at the end; without /proc it takes a name from the start.
int ScratchFile::openUnnamed(mode_t mode, const std::string& failureName)
{
    const int descriptor = ::open(m_directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    if (descriptor < 0) {
        return errno;
    }
    const std::string path = "/proc/self/fd/" + std::to_string(descriptor);
    struct stat opened
    {
    };
    struct stat reached
    {
    };
    if (::fstat(descriptor, &opened) != 0 || ::stat(path.c_str(), &reached) != 0 ||
        !sameFile(opened, reached)) {
        ::close(descriptor);
        return EOPNOTSUPP;
    }
    // Locked already, so that the name it takes at the end marks it as live.
    lockExclusively(descriptor);
    m_file = File::adopt(descriptor, failureName);
    m_path = path;
    m_shownName.emplace(m_path, failureName);
    return 0;
}

int ScratchFile::openNamed(mode_t mode, const std::string& failureName)
{
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string path = freshName(m_directory);
        const int descriptor =
            ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (descriptor < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return errno;
        }
        lockExclusively(descriptor);
        struct stat status
        {
        };
        // Another save took it for abandoned before the lock was held.
        if (::fstat(descriptor, &status) != 0 || status.st_nlink == 0) {
            ::close(descriptor);
            continue;
        }
        m_file = File::adopt(descriptor, failureName);
        m_path = std::move(path);
        m_named = true;
        m_shownName.emplace(m_path, failureName);
        return 0;
    }
    return EEXIST;
}

int ScratchFile::replace(const std::string& target)
{
    if (m_named) {
        if (::rename(m_path.c_str(), target.c_str()) != 0) {
            return errno;
        }
        m_named = false;
        return 0;
    }
    // A rename needs a name to move: the file gets one for that moment.
    removeAbandonedScratchFiles(m_directory);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string name = freshName(m_directory);
        if (::linkat(AT_FDCWD, m_path.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EEXIST) {
                continue;
            }
            return errno;
        }
        if (::rename(name.c_str(), target.c_str()) != 0) {
            const int error = errno;
            ::unlink(name.c_str());
            return error;
        }
        return 0;
    }
    return EEXIST;
}

} // namespace morvane::framework
