// Helpers shared by the Brevok tests: a working directory of their own, a
// score stand-in that records the calls it receives, and file contents.
#pragma once

#include "automation/interfaces.h"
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

// Bytes written as hexadecimal pairs, blanks ignored: "02 00" is 0x02 0x00.
inline std::string bytes(std::string_view hex)
{
    std::string out;
    int high = -1;
    for (const char c : hex) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        if (digit < 0)
            continue;
        if (high < 0) {
            high = digit;
        } else {
            out.push_back(static_cast<char>(high * 16 + digit));
            high = -1;
        }
    }
    return out;
}

using client::testing::RecordingScore;
using client::testing::ScoreCall;

} // namespace morvane::brevok::test_support
