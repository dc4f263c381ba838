// A fresh directory for one test, removed with everything in it afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace morvane::framework::test_support {

class TemporaryDirectory
{
public:
    TemporaryDirectory()
    {
        // mkdtemp replaces the trailing XXXXXX of the writable string in place and creates the
        // directory, so on success pattern holds the new directory's path.
        std::string pattern = (std::filesystem::temp_directory_path() / "morvane-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot create a temporary directory");
        }
        m_path = pattern;
    }

    ~TemporaryDirectory()
    {
        // Errors are ignored so the destructor never throws, even when a test left behind
        // something that cannot be removed.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }

    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::string file(std::string_view name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

} // namespace morvane::framework::test_support
