/*
 * Finds the per-user socket and lock files and the server log, and wraps the blocking socket calls
 * that clients and servers share. socketDirectory picks and checks the private directory in which
 * socketPath and lockPath name one file per class. connectTo, sendAll and readExactly retry when a
 * call is interrupted (EINTR). receiveMessage lets announcedLength bound the length prefix before
 * it allocates the payload.
 */
#include "automation/local_server_socket.h"

#include "automation/local_server_protocol.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace morvane::automation::local_server {

namespace {

// The directory must be this user's own and closed to everyone else, or
// another user could stand in for a server.
bool isPrivateDirectory(const std::string& path)
{
    struct stat status
    {
    };
    // lstat does not follow links, so a symbolic link fails the directory test. The owner must be
    // the process's real user ID.
    if (::lstat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) ||
        status.st_uid != ::getuid())
        return false;
    if ((status.st_mode & 077) == 0)
        return true;
    // When group or other bits are set, they are removed; the directory counts as private only if
    // chmod succeeds.
    return ::chmod(path.c_str(), 0700) == 0;
}

std::string classFileName(const Guid& clsid)
{
    const std::string text = clsid.toString();
    // Drops the first and last characters of the class identifier's text form.
    return text.substr(1, text.size() - 2);
}

bool readExactly(int descriptor, void* buffer, std::size_t size)
{
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(descriptor, bytes + done, size - done);
        if (got < 0 && errno == EINTR)
            continue;
        // A return of zero means the peer closed the socket. Like an error, it gives false, and
        // any bytes already read are discarded.
        if (got <= 0)
            return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace

std::optional<std::string> socketDirectory()
{
    std::string directory;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // The variable is used only when it holds an absolute path.
    if (runtime && runtime[0] == '/')
        directory = std::string(runtime) + "/morvane";
    else
        directory = "/tmp/morvane-" + std::to_string(::getuid());
    // An existing entry is accepted here; isPrivateDirectory then decides whether it can be used.
    if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST)
        return std::nullopt;
    if (!isPrivateDirectory(directory))
        return std::nullopt;
    return directory;
}

std::string serverLogPath(const std::string& programPath)
{
    std::filesystem::path directory;
    const char* state = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    if (state && state[0] == '/')
        directory = std::filesystem::path(state) / "morvane";
    else if (home && home[0] == '/')
        directory = std::filesystem::path(home) / ".local/state/morvane";
    else
        return "/dev/null";
    std::error_code ignored;
    // The parent directories are made with default modes and their errors are ignored; only the
    // last level gets mode 0700, and mkdir decides the result.
    std::filesystem::create_directories(directory.parent_path(), ignored);
    if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST)
        return "/dev/null";
    return (directory / std::filesystem::path(programPath).filename()).string() + ".log";
}

std::string socketPath(const std::string& directory, const Guid& clsid)
{
    return directory + "/" + classFileName(clsid) + ".socket";
}

std::string lockPath(const std::string& directory, const Guid& clsid)
{
    return directory + "/" + classFileName(clsid) + ".lock";
}

int connectTo(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must hold the path and its terminating NUL, so the longest path is one byte shorter
    // than sun_path.
    if (path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0)
        return -1;
    int result = 0;
    do {
        result = ::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        // close may change errno, so the connect error is saved and restored for the caller.
        const int error = errno;
        ::close(descriptor);
        errno = error;
        return -1;
    }
    return descriptor;
}

bool sendAll(int descriptor, std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t sent =
            ::send(descriptor, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        done += static_cast<std::size_t>(sent);
    }
    return true;
}

std::optional<std::string> receiveMessage(int descriptor)
{
    std::array<std::uint8_t, LengthPrefixSize> prefix;
    if (!readExactly(descriptor, prefix.data(), prefix.size()))
        return std::nullopt;
    const std::optional<std::uint32_t> length = announcedLength(prefix);
    if (!length)
        return std::nullopt;
    // The payload is allocated only after announcedLength has bounded its size.
    std::string payload(*length, '\0');
    if (!readExactly(descriptor, payload.data(), payload.size()))
        return std::nullopt;
    return payload;
}

} // namespace morvane::automation::local_server
