#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace morvane::automation {

// Registry keys compare without regard to ASCII case, as the system registry's do.
struct KeyLess
{
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

// The registry's class sections, kept as a text file of keys and their
// default values. Path: MORVANE_REGISTRY, else $XDG_CONFIG_HOME/morvane/registry,
// else ~/.config/morvane/registry. Changes are made under a lock on the file
// and saved through the framework's save, so readers never see half a file.
class Registry
{
public:
    using Entries = std::map<std::string, std::string, KeyLess>;

    static std::string defaultPath();
    explicit Registry(std::string path = defaultPath());

    const std::string& path() const { return m_path; }
    // A missing file is an empty registry.
    Entries load() const;
    std::optional<std::string> value(std::string_view key) const;
    // Reloads the entries under the lock, lets `change` edit them and writes
    // them back. Throws framework::FileException when the file cannot be written.
    void update(const std::function<void(Entries&)>& change) const;

private:
    std::string m_path;
};

} // namespace morvane::automation
