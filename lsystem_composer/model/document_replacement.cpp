#include "document_replacement.h"

#include "framework/file_exception.h"
#include "framework/path_names.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morvane::brevok {

using framework::FileCause;
using framework::FileException;

namespace {

// Opens the destination for writing without changing it, creating it when
// it is missing; true when it was created.
bool probeDestination(const std::string& destination)
{
    bool created = false;
    int descriptor = ::open(destination.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0 && errno == ENOENT) {
        descriptor =
            ::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_CLOEXEC, 0666);
        created = descriptor >= 0;
    }
    if (descriptor < 0)
        framework::throwFileException(errno, destination);
    struct stat status
    {
    };
    const bool regular = ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
    ::close(descriptor);
    if (!regular)
        throw FileException(FileCause::AccessDenied, destination);
    return created;
}

} // namespace

DocumentReplacement::DocumentReplacement(std::string destination)
    : m_destination(std::move(destination))
{
    m_createdDestination = probeDestination(m_destination);
    m_temporaryPath = framework::directoryOf(m_destination) + "/.brevok-save-XXXXXX";
    const int descriptor = ::mkostemp(m_temporaryPath.data(), O_CLOEXEC);
    if (descriptor < 0) {
        const int error = errno;
        if (m_createdDestination)
            ::unlink(m_destination.c_str());
        framework::throwFileException(error, m_destination);
    }
    m_file = framework::File::adopt(descriptor, m_destination);
}

DocumentReplacement::~DocumentReplacement()
{
    if (m_committed)
        return;
    m_file = framework::File();
    ::unlink(m_temporaryPath.c_str());
    if (m_createdDestination)
        ::unlink(m_destination.c_str());
}

void DocumentReplacement::commit()
{
    struct stat destination
    {
    };
    const int descriptor = m_file.descriptor();
    if (::stat(m_destination.c_str(), &destination) != 0 ||
        ::fchmod(descriptor, destination.st_mode & 07777) != 0 || ::fsync(descriptor) != 0)
        framework::throwFileException(errno, m_destination);
    m_file.close();
    if (::rename(m_temporaryPath.c_str(), m_destination.c_str()) != 0)
        framework::throwFileException(errno, m_destination);
    m_committed = true;
}

} // namespace morvane::brevok
