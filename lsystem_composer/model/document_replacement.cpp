#include "document_replacement.h"

#include "framework/file_exception.h"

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

// The temporary file beside the destination; a destination created by the
// probe is removed again when it cannot be made.
framework::AtomicFile openReplacement(const std::string& destination, bool createdDestination)
{
    try {
        return framework::AtomicFile(destination);
    } catch (...) {
        if (createdDestination)
            ::unlink(destination.c_str());
        throw;
    }
}

} // namespace

DocumentReplacement::DocumentReplacement(std::string destination)
    : m_destination(std::move(destination)),
      m_createdDestination(probeDestination(m_destination)),
      m_replacement(openReplacement(m_destination, m_createdDestination))
{
}

DocumentReplacement::~DocumentReplacement()
{
    if (!m_committed && m_createdDestination)
        ::unlink(m_destination.c_str());
}

void DocumentReplacement::commit()
{
    m_replacement.commit();
    m_committed = true;
}

} // namespace morvane::brevok
