// What the model tests share: recorded UI services in force for each test,
// a temporary directory, and file helpers.
#pragma once

#include "framework/tests/temporary_directory.h"
#include "framework/ui_services.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace morvane::vesk::test_support {

using framework::test_support::TemporaryDirectory;

class RecordedUiTest : public ::testing::Test
{
protected:
    // The texts of the message boxes shown so far.
    std::vector<std::string> messages() const
    {
        std::vector<std::string> texts;
        for (const auto& call : m_ui.callsOf(framework::UiCallKind::MessageBox)) {
            texts.push_back(call.text);
        }
        return texts;
    }

    framework::RecordingUiServices m_ui;
    framework::ScopedUiServices m_installed{m_ui};
    TemporaryDirectory m_directory;
};

inline std::string readBytes(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

inline void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream stream(path, std::ios::binary);
    stream << bytes;
}

// The bytes of 16-bit little-endian words.
inline std::string wordBytes(std::initializer_list<int> words)
{
    std::string bytes;
    for (const int word : words) {
        const auto bits = static_cast<unsigned>(static_cast<std::uint16_t>(word));
        bytes += static_cast<char>(bits & 0xFF);
        bytes += static_cast<char>(bits >> 8);
    }
    return bytes;
}

} // namespace morvane::vesk::test_support
