#include "framework/extended_attributes.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string_view>
#include <sys/xattr.h>
#include <vector>

namespace morvane::framework {

namespace {

// Reads a list or a value whose size may change between asking for it and
// reading it; `read` is one call of the *xattr family (buffer, size).
// Nothing when the call fails; errno tells why.
template <typename Read> std::optional<std::string> readSized(const Read& read)
{
    for (;;) {
        const ssize_t size = read(nullptr, 0);
        if (size < 0) {
            return std::nullopt;
        }
        std::string bytes(static_cast<std::size_t>(size), '\0');
        const ssize_t got = read(bytes.data(), bytes.size());
        if (got >= 0) {
            bytes.resize(static_cast<std::size_t>(got));
            return bytes;
        }
        if (errno != ERANGE) {
            return std::nullopt;
        }
    }
}

// The names in a list of names each ended by a zero byte; a file system
// without extended attributes has none.
template <typename List> std::optional<std::vector<std::string>> attributeNames(const List& list)
{
    const std::optional<std::string> bytes = readSized(list);
    if (!bytes) {
        return errno == ENOTSUP ? std::optional<std::vector<std::string>>(std::in_place)
                                : std::nullopt;
    }
    std::vector<std::string> names;
    for (std::string_view rest = *bytes; !rest.empty();) {
        const std::size_t end = std::min(rest.find('\0'), rest.size());
        if (end > 0) {
            names.emplace_back(rest.substr(0, end));
        }
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return names;
}

} // namespace

bool copyExtendedAttributes(const std::string& from, int to)
{
    const auto fromNames = attributeNames(
        [&](char* buffer, std::size_t size) { return ::llistxattr(from.c_str(), buffer, size); });
    const auto toNames = attributeNames(
        [&](char* buffer, std::size_t size) { return ::flistxattr(to, buffer, size); });
    if (!fromNames || !toNames) {
        return false;
    }
    for (const std::string& name : *fromNames) {
        const std::optional<std::string> value = readSized([&](char* buffer, std::size_t size) {
            return ::lgetxattr(from.c_str(), name.c_str(), buffer, size);
        });
        if (!value) {
            // Removed since the list was read: the file no longer has it.
            if (errno == ENODATA) {
                continue;
            }
            return false;
        }
        const std::optional<std::string> present = readSized([&](char* buffer, std::size_t size) {
            return ::fgetxattr(to, name.c_str(), buffer, size);
        });
        if (present != value &&
            ::fsetxattr(to, name.c_str(), value->data(), value->size(), 0) != 0) {
            return false;
        }
    }
    for (const std::string& name : *toNames) {
        if (std::find(fromNames->begin(), fromNames->end(), name) == fromNames->end() &&
            ::fremovexattr(to, name.c_str()) != 0 && errno != ENODATA) {
            return false;
        }
    }
    return true;
}

} // namespace morvane::framework
