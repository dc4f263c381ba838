// Where the program a document or a menu names is found on this system.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace morvane::framework {

// The Linux program to run for a program name the Windows programs used;
// other names come back unchanged.
std::string linuxProgramName(std::string_view name);

struct ProgramLocation
{
    // The file to execute; empty when the search failed.
    std::string path;
    // A StartResult telling why the search failed.
    std::int32_t failure = 0;
};

// A name containing '/' is a path, which must name an executable file; any
// other name is searched in the absolute directories of PATH.
ProgramLocation locateProgram(const std::string& name);

// Whether the directory part of path (the current directory when it has
// none) exists: it tells "file not found" from "path not found".
bool directoryOfPathExists(const std::string& path);

} // namespace morvane::framework
