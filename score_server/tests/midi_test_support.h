// Bytes in and out of descriptors and files for the MIDI tests.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace morvane::palvero::test_support {

using ByteList = std::vector<std::uint8_t>;

inline ByteList operator+(ByteList first, const ByteList& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// A pipe, so that a test sees exactly which bytes a reader took and which
// bytes a writer gave.
class Pipe
{
public:
    Pipe()
    {
        int ends[2];
        if (::pipe(ends) != 0)
            throw std::runtime_error("cannot make a pipe");
        m_readEnd = ends[0];
        m_writeEnd = ends[1];
    }
    ~Pipe()
    {
        closeWriteEnd();
        ::close(m_readEnd);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    int readEnd() const { return m_readEnd; }
    int writeEnd() const { return m_writeEnd; }

    void feed(const ByteList& bytes)
    {
        if (::write(m_writeEnd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            throw std::runtime_error("cannot feed the pipe");
    }
    void closeWriteEnd()
    {
        if (m_writeEnd >= 0)
            ::close(m_writeEnd);
        m_writeEnd = -1;
    }
    // Everything written so far; closes the write end.
    ByteList drain()
    {
        closeWriteEnd();
        ByteList bytes;
        std::uint8_t buffer[4096];
        ssize_t got = 0;
        while ((got = ::read(m_readEnd, buffer, sizeof buffer)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + got);
        return bytes;
    }

private:
    int m_readEnd = -1;
    int m_writeEnd = -1;
};

inline ByteList readFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return ByteList(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFileBytes(const std::string& path, const ByteList& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

} // namespace morvane::palvero::test_support
