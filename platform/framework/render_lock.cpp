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

} // namespace

RenderLock RenderLock::take(const std::string& soundFile)
{
    if (soundFile.empty()) {
        return {-1, false};
    }
    const std::optional<std::string> fullPath = fullPathOf(soundFile);
    if (!fullPath) {
        return {-1, false};
    }
    const std::string name = std::string(LockNamePrefix) + hexadecimal(pathHash(*fullPath));

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // An abstract name: a leading NUL byte, then the name, no terminator.
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());

    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0) {
        return {-1, false};
    }
    if (::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        const bool busy = errno == EADDRINUSE;
        ::close(descriptor);
        return {-1, busy};
    }
    return {descriptor, false};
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
