#include "framework/atomic_file.h"

#include "framework/file_exception.h"
#include "framework/path_names.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace morvane::framework {

namespace {

constexpr mode_t kAssumedUmask = 022;

// umask() can only be read by changing it, which races with other threads
// creating files; the kernel shows it in /proc instead.
mode_t currentUmask()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        constexpr std::string_view key = "Umask:";
        if (line.starts_with(key)) {
            mode_t mask = 0;
            for (const char c : std::string_view(line).substr(key.size())) {
                if (c >= '0' && c <= '7') {
                    mask = static_cast<mode_t>(mask * 8 + static_cast<mode_t>(c - '0'));
                }
            }
            return mask & 0777;
        }
    }
    return kAssumedUmask;
}

// A replaced document keeps its permissions; a new one gets those a newly
// created file would get.
mode_t permissionsFor(const std::string& path)
{
    struct stat status
    {
    };
    if (::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
        return status.st_mode & 07777;
    }
    return 0666 & ~currentUmask();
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

} // namespace

AtomicFile::AtomicFile(std::string destination)
    : m_destination(std::move(destination)),
      m_temporaryPath(directoryOf(m_destination) + "/.morvane-save-XXXXXX")
{
    const int descriptor = ::mkostemp(m_temporaryPath.data(), O_CLOEXEC);
    if (descriptor < 0) {
        throwFileException(errno, m_destination);
    }
    m_file = File::adopt(descriptor, m_destination);
}

AtomicFile::~AtomicFile()
{
    if (!m_committed) {
        m_file = File();
        ::unlink(m_temporaryPath.c_str());
    }
}

void AtomicFile::commit()
{
    const int descriptor = m_file.descriptor();
    if (::fchmod(descriptor, permissionsFor(m_destination)) != 0 || ::fsync(descriptor) != 0) {
        throwFileException(errno, m_destination);
    }
    m_file.close();
    if (::rename(m_temporaryPath.c_str(), m_destination.c_str()) != 0) {
        throwFileException(errno, m_destination);
    }
    m_committed = true;
    syncDirectory(directoryOf(m_destination));
}

void writeWholeFileAtomically(const std::string& path, std::string_view bytes)
{
    AtomicFile target(path);
    target.file().write(bytes.data(), bytes.size());
    target.commit();
}

} // namespace morvane::framework
