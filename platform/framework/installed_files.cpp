/*
 * Finds the running program through /proc/self/exe and derives the data and help paths from its
 * directory.
 */
#include "framework/installed_files.h"

#include <climits>
#include <filesystem>
#include <unistd.h>

namespace morvane::framework {

std::string programDirectory()
{
    char path[PATH_MAX];
    // One byte is kept spare, and readlink writes no terminator, so the returned length builds the
    // string.
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return {};
    const std::string program(path, static_cast<std::size_t>(length));
    // For /usr/bin/tool this gives /usr/bin.
    return program.substr(0, program.rfind('/'));
}

std::string dataDirectory()
{
    const std::string programs = programDirectory();
    if (programs.empty())
        return {};
    // The user is shown this path: no "bin/.." in it.
    return (std::filesystem::path(programs).parent_path() / "share" / "morvane").string();
}

std::string helpPagePath(std::string_view page)
{
    return dataDirectory() + "/help/" + std::string(page);
}

} // namespace morvane::framework
