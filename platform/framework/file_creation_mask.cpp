/*
 * Reads the process's umask from /proc/self/status by parsing its Umask line as octal. When that
 * file cannot be read, or holds no usable value, it falls back to setting the mask and putting it
 * back.
 */
#include "framework/file_creation_mask.h"

#include "framework/file_exception.h"
#include "framework/file_read.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>
#include <sys/stat.h>

namespace morvane::framework {

namespace {

// A process's status is a few kilobytes of lines "Name:\tvalue".
constexpr std::uint64_t StatusLimit = 64 * 1024;
constexpr mode_t PermissionBits = 0777;

// The octal value of the status line "Umask:\t0022"; nothing when the
// kernel tells none.
std::optional<mode_t> maskInStatus(std::string_view status)
{
    // The leading newline makes the label match only at the start of a line.
    constexpr std::string_view Label = "\nUmask:";
    const std::size_t label = status.find(Label);
    if (label == std::string_view::npos)
        return std::nullopt;
    std::string_view value = status.substr(label + Label.size());
    // Clamping to size keeps a value of only blanks from passing npos; the empty rest then fails
    // below.
    value.remove_prefix(std::min(value.find_first_not_of(" \t"), value.size()));
    unsigned mask = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), mask, 8);
    // No digits, or a value above 0777, gives nothing rather than a wrong mask.
    if (error != std::errc() || end == value.data() || mask > PermissionBits)
        return std::nullopt;
    return static_cast<mode_t>(mask);
}

} // namespace

mode_t fileCreationMask()
{
    try {
        const FileContent status = readWholeFile("/proc/self/status", StatusLimit);
        if (const std::optional<mode_t> mask = maskInStatus(status.text()))
            return *mask;
    } catch (const FileException&) {
    }
    // umask tells the old mask only by replacing it, so the next line restores it at once.
    const mode_t mask = ::umask(PermissionBits);
    ::umask(mask);
    return mask;
}

} // namespace morvane::framework
