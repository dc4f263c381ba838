#include "framework/shown_file_name.h"

#include <map>
#include <mutex>

namespace morvane::framework {

namespace {

// The names in force in this process, by path; the programs and the score
// server library share them through this one library.
struct ShownNames
{
    std::mutex mutex;
    std::map<std::string, std::string> byPath;
};

ShownNames& shownNames()
{
    static ShownNames names;
    return names;
}

} // namespace

ShownFileName::ShownFileName(std::string path, std::string name) : m_path(std::move(path))
{
    ShownNames& names = shownNames();
    const std::lock_guard lock(names.mutex);
    names.byPath.insert_or_assign(m_path, std::move(name));
}

ShownFileName::~ShownFileName()
{
    ShownNames& names = shownNames();
    const std::lock_guard lock(names.mutex);
    names.byPath.erase(m_path);
}

std::string shownFileName(const std::string& path)
{
    ShownNames& names = shownNames();
    const std::lock_guard lock(names.mutex);
    const auto found = names.byPath.find(path);
    return found == names.byPath.end() ? path : found->second;
}

} // namespace morvane::framework
