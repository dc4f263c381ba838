// Whether anything wrote files: their bytes and modification times, taken
// after the times were set an hour back so that any later write shows.
#pragma once

#include "framework/tests/file_bytes.h"

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace morvane::framework::test_support {

struct FileState
{
    std::string path;
    std::string bytes;
    std::filesystem::file_time_type modified;

    bool operator==(const FileState&) const = default;
};

inline void PrintTo(const FileState& state, std::ostream* out)
{
    *out << state.path << " (" << state.bytes.size() << " bytes, modified at "
         << state.modified.time_since_epoch().count() << ")";
}

// Sets each file's modification time an hour back and returns the files'
// states as they are then.
inline std::vector<FileState> agedFileStates(const std::vector<std::string>& paths)
{
    std::vector<FileState> states;
    for (const std::string& path : paths) {
        const auto aged = std::filesystem::last_write_time(path) - std::chrono::hours(1);
        std::filesystem::last_write_time(path, aged);
        states.push_back({path, readBytes(path), aged});
    }
    return states;
}

inline std::vector<FileState> fileStates(const std::vector<std::string>& paths)
{
    std::vector<FileState> states;
    for (const std::string& path : paths)
        states.push_back({path, readBytes(path), std::filesystem::last_write_time(path)});
    return states;
}

} // namespace morvane::framework::test_support
