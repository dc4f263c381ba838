// Helpers shared by the Brevok tests: a working directory of their own, a
// score stand-in that records the calls it receives, and file contents.
#pragma once

#include "automation/interfaces.h"
#include "framework/tests/hex_bytes.h"
#include "framework/tests/temporary_directory.h"
#include "score_stand_ins.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace morvane::brevok::test_support {

// A fresh temporary directory that is the current directory for the test's
// lifetime, since Iterate's work files live in the current directory.
class WorkingDirectory
{
public:
    WorkingDirectory() : m_previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(m_directory.path());
    }
    ~WorkingDirectory() { std::filesystem::current_path(m_previous); }

    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

    std::string file(std::string_view name) const { return m_directory.file(name); }
    const std::filesystem::path& path() const { return m_directory.path(); }

private:
    framework::test_support::TemporaryDirectory m_directory;
    std::filesystem::path m_previous;
};

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeFile(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

using framework::test_support::bytes;

using client::testing::RecordingScore;
using client::testing::ScoreCall;

} // namespace morvane::brevok::test_support
