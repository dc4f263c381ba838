// The name that the user knows a file by, where a program reaches it through
// another path for a while: a save's scratch file, opened by name through
// /proc or under a hidden name, is the file that it is to replace.
#pragma once

#include <string>

namespace morvane::framework {

// For as long as it lives, files opened at `path` in this process name
// `name` in their failures.
class ShownFileName
{
public:
    ShownFileName(std::string path, std::string name);
    ~ShownFileName();

    ShownFileName(const ShownFileName&) = delete;
    ShownFileName& operator=(const ShownFileName&) = delete;

private:
    std::string m_path;
};

// The name to show for the file at path: the one given to a living
// ShownFileName for that path, else the path itself.
std::string shownFileName(const std::string& path);

} // namespace morvane::framework
