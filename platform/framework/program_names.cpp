/*
 * Maps program names of the Windows programs to Linux ones and finds the file a name runs, giving
 * a start result code as the failure. A name with '/' is checked where it points. Any other name
 * is tried in each absolute directory of PATH, or of a fixed list when PATH is unset, and the
 * first executable regular file wins.
 */
#include "framework/program_names.h"

#include "framework/path_names.h"
#include "framework/process_start.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morvane::framework {

namespace {

// Used only when PATH is unset; a PATH set to an empty string searches nothing.
constexpr std::string_view kDefaultSearchPath = "/usr/local/bin:/usr/bin:/bin";

std::string_view withoutExeSuffix(std::string_view upperName)
{
    constexpr std::string_view suffix = ".EXE";
    if (upperName.ends_with(suffix)) {
        upperName.remove_suffix(suffix.size());
    }
    return upperName;
}

bool isRegularFile(const std::string& path)
{
    struct stat status
    {
    };
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool isExecutable(const std::string& path)
{
    return ::faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) == 0;
}

// A path names its program directly; it must be an executable file.
ProgramLocation locatePath(const std::string& path)
{
    struct stat status
    {
    };
    // errno is tested before directoryOfPathExists runs its own stat. ENOENT inside an existing
    // directory means only the file is missing; any other failure counts as a bad path.
    if (::stat(path.c_str(), &status) != 0) {
        const bool inExistingDirectory = errno == ENOENT && directoryOfPathExists(path);
        return {.path = {}, .failure = inExistingDirectory ? StartFileNotFound : StartPathNotFound};
    }
    // A directory, a device or a file lacking execute permission is a bad format, not a missing
    // file.
    if (!S_ISREG(status.st_mode) || !isExecutable(path)) {
        return {.path = {}, .failure = StartBadFormat};
    }
    return {.path = path, .failure = 0};
}

} // namespace

std::string linuxProgramName(std::string_view name)
{
    if (name.find('/') != std::string_view::npos) {
        return std::string(name);
    }
    const std::string upperName = toUpperAscii(name);
    const std::string_view baseName = withoutExeSuffix(upperName);
    if (baseName == "CSOUND") {
        const char* replacement = std::getenv("MORVANE_CSOUND");
        // MORVANE_CSOUND replaces the program only when it is set and non-empty; otherwise plain
        // "csound" is returned for a later PATH search.
        return replacement != nullptr && *replacement != '\0' ? replacement : "csound";
    }
    if (baseName == "MPLAYER") {
        return "xdg-open";
    }
    return std::string(name);
}

ProgramLocation locateProgram(const std::string& name)
{
    if (name.empty()) {
        return {.path = {}, .failure = StartFileNotFound};
    }
    if (name.find('/') != std::string::npos) {
        return locatePath(name);
    }
    const char* pathVariable = std::getenv("PATH");
    const std::string_view searchPath = pathVariable != nullptr ? pathVariable : kDefaultSearchPath;

    bool foundUnexecutable = false;
    std::size_t start = 0;
    // For PATH "/usr/bin::bin" the entries are "/usr/bin", "" and "bin", and only the first is
    // searched. After the last entry, start passes size() and the loop ends.
    while (start <= searchPath.size()) {
        const std::size_t colon = std::min(searchPath.find(':', start), searchPath.size());
        const std::string_view directory = searchPath.substr(start, colon - start);
        start = colon + 1;
        // Empty and relative entries would search the current directory.
        if (!directory.starts_with('/')) {
            continue;
        }
        std::string candidate(directory);
        candidate += '/';
        candidate += name;
        if (!isRegularFile(candidate)) {
            continue;
        }
        if (isExecutable(candidate)) {
            return {.path = std::move(candidate), .failure = 0};
        }
        // The search goes on to later directories for an executable copy; only when none turns up
        // does this file make the result StartBadFormat.
        foundUnexecutable = true;
    }
    return {.path = {}, .failure = foundUnexecutable ? StartBadFormat : StartFileNotFound};
}

bool directoryOfPathExists(const std::string& path)
{
    struct stat status
    {
    };
    return ::stat(directoryOf(path).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace morvane::framework
