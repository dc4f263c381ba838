// Whole files as bytes, for tests that write inputs and check outputs.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace morvane::framework::test_support {

inline std::string readBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::string& path, std::string_view bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace morvane::framework::test_support
