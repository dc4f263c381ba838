/*
 * Chooses the directory that link sockets live in and hands out an Environment only once that
 * directory exists and passes the privacy check. The no-argument initialize only picks the path
 * and defers to the checking overload.
 */
#include "mathlink/environment.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace morvane::mathlink {

namespace {

std::string defaultLinkDirectory()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/')
        return std::string(runtime) + "/morvane";
    return "/tmp/morvane-" + std::to_string(::geteuid());
}

// A directory that exists, is no symbolic link, belongs to this user and
// lets nobody else in.
bool isPrivateDirectory(const std::string& path)
{
    struct stat status = {};
    if (::lstat(path.c_str(), &status) != 0)
        return false;
    return S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() &&
           (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

} // namespace

std::optional<Environment> Environment::initialize()
{
    return initialize(defaultLinkDirectory());
}

std::optional<Environment> Environment::initialize(const std::string& linkDirectory)
{
    // An existing path is not an error here; whatever already sits there is judged by the lstat
    // check below.
    if (::mkdir(linkDirectory.c_str(), S_IRWXU) != 0 && errno != EEXIST)
        return std::nullopt;
    if (!isPrivateDirectory(linkDirectory))
        return std::nullopt;
    return Environment(linkDirectory);
}

} // namespace morvane::mathlink
