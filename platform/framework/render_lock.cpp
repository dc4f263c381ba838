#include "framework/render_lock.h"

#include "framework/path_names.h"

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace morvane::framework {

namespace {

constexpr std::string_view LockNamePrefix = "morvane-render-lock:";
constexpr std::string_view CallNamePrefix = "morvane-render-window:";

std::optional<std::string> realPath(const std::string& path)
{
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr) {
        return std::nullopt;
    }
    return std::string(resolved);
}

// The file's full path with every link resolved, so that every way of
// naming one file gives one lock; a file not written yet is named by its
// directory's full path and its own name.
std::optional<std::string> fullPathOf(const std::string& file)
{
    if (std::optional<std::string> existing = realPath(file)) {
        return existing;
    }
    if (errno != ENOENT) {
        return std::nullopt;
    }
    std::optional<std::string> directory = realPath(directoryOf(file));
    if (!directory) {
        return std::nullopt;
    }
    const std::size_t slash = file.rfind('/');
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    return *directory == "/" ? "/" + name : *directory + "/" + name;
}

// 64-bit FNV-1a: the same in every program that renders.
std::uint64_t pathHash(std::string_view path)
{
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char byte : path) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 1099511628211ULL;
    }
    return hash;
}

std::string hexadecimal(std::uint64_t value)
{
    constexpr std::string_view Digits = "0123456789abcdef";
    std::string text(16, '0');
    for (std::size_t i = text.size(); i-- > 0; value >>= 4) {
        text[i] = Digits[value & 0xF];
    }
    return text;
}

// An abstract socket address: a leading NUL byte, then the name, no terminator.
struct AbstractAddress
{
    sockaddr_un address{};
    socklen_t length = 0;
};

// The address named by prefix and the sound file's full path; nothing for
// an empty name or a file whose directory does not exist.
std::optional<AbstractAddress> addressFor(std::string_view prefix, const std::string& soundFile)
{
    if (soundFile.empty()) {
        return std::nullopt;
    }
    const std::optional<std::string> fullPath = fullPathOf(soundFile);
    if (!fullPath) {
        return std::nullopt;
    }
    const std::string name = std::string(prefix) + hexadecimal(pathHash(*fullPath));
    AbstractAddress result;
    result.address.sun_family = AF_UNIX;
    std::memcpy(result.address.sun_path + 1, name.data(), name.size());
    result.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    return result;
}

// A socket bound to the address, or -1 with errno telling why not.
int boundSocket(const AbstractAddress& address, int flags)
{
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | flags, 0);
    if (descriptor < 0) {
        return -1;
    }
    if (::bind(descriptor, reinterpret_cast<const sockaddr*>(&address.address), address.length) !=
        0) {
        const int error = errno;
        ::close(descriptor);
        errno = error;
        return -1;
    }
    return descriptor;
}

} // namespace

RenderLock RenderLock::take(const std::string& soundFile)
{
    const std::optional<AbstractAddress> address = addressFor(LockNamePrefix, soundFile);
    if (!address) {
        return {-1, false};
    }
    const int descriptor = boundSocket(*address, 0);
    if (descriptor < 0) {
        return {-1, errno == EADDRINUSE};
    }
    return {descriptor, false};
}

int listenForRenderCalls(const std::string& soundFile)
{
    const std::optional<AbstractAddress> address = addressFor(CallNamePrefix, soundFile);
    if (!address) {
        return -1;
    }
    const int descriptor = boundSocket(*address, SOCK_NONBLOCK);
    if (descriptor >= 0 && ::listen(descriptor, SOMAXCONN) != 0) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

void callRenderWindow(const std::string& soundFile)
{
    const std::optional<AbstractAddress> address = addressFor(CallNamePrefix, soundFile);
    if (!address) {
        return;
    }
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (descriptor < 0) {
        return;
    }
    // The connection is the whole message; a window that does not listen
    // (or no window at all) refuses it, and that is fine.
    [[maybe_unused]] const int connected = ::connect(
        descriptor, reinterpret_cast<const sockaddr*>(&address->address), address->length);
    ::close(descriptor);
}

RenderLock::RenderLock(RenderLock&& other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1)), m_busy(other.m_busy)
{
}

RenderLock& RenderLock::operator=(RenderLock&& other) noexcept
{
    if (this != &other) {
        if (m_descriptor >= 0) {
            ::close(m_descriptor);
        }
        m_descriptor = std::exchange(other.m_descriptor, -1);
        m_busy = other.m_busy;
    }
    return *this;
}

RenderLock::~RenderLock()
{
    if (m_descriptor >= 0) {
        ::close(m_descriptor);
    }
}

} // namespace morvane::framework
