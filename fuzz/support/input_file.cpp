/*
 * Makes one temporary directory for the whole process on the first call of inputDirectory, then
 * writes each input's bytes to a named file in it, truncating whatever an earlier input left under
 * that name. The directory and everything in it are removed when the function-local static is
 * destroyed at process exit.
 */
#include "support/input_file.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace morvane::fuzz {

namespace {

class ProcessDirectory
{
public:
    ProcessDirectory()
    {
        const char* base = std::getenv("TMPDIR");
        // An unset or empty TMPDIR both fall back to /tmp; mkdtemp replaces the six X's in place.
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/morvane-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create a directory for fuzz inputs");
        m_path = std::move(pattern);
    }

    ~ProcessDirectory()
    {
        std::error_code ignored;
        // The error_code overload reports a failure instead of throwing, so removal at exit cannot
        // end in an exception.
        std::filesystem::remove_all(m_path, ignored);
    }

    ProcessDirectory(const ProcessDirectory&) = delete;
    ProcessDirectory& operator=(const ProcessDirectory&) = delete;

    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

} // namespace

const std::string& inputDirectory()
{
    static const ProcessDirectory directory;
    return directory.path();
}

std::string writeInputFile(std::string_view name, const std::uint8_t* data, std::size_t size)
{
    std::string path = inputDirectory() + "/" + std::string(name);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    file.close();
    // Checked after close, so that a failure while flushing the last bytes is caught as well.
    if (!file)
        throw std::runtime_error("cannot write the fuzz input " + path);
    return path;
}

} // namespace morvane::fuzz
