#include "framework/standard_output.h"

#include "framework/file_exception.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <streambuf>
#include <unistd.h>

namespace morvane::framework {

class CheckedStandardOutput::Buffer : public std::streambuf
{
public:
    Buffer() { setp(m_bytes.data(), m_bytes.data() + m_bytes.size()); }

    // 0 while every write went through, else the error of the first that failed.
    int firstError() const { return m_firstError; }

protected:
    int_type overflow(int_type byte) override
    {
        if (sync() != 0) {
            return traits_type::eof();
        }
        if (!traits_type::eq_int_type(byte, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(byte);
            pbump(1);
        }
        return traits_type::not_eof(byte);
    }

    // Like stdio, a write that fails drops what it held, so that a program
    // whose output goes nowhere does not pile it up.
    int sync() override
    {
        const char* next = pbase();
        while (next < pptr()) {
            const ssize_t written =
                ::write(STDOUT_FILENO, next, static_cast<size_t>(pptr() - next));
            if (written < 0 && errno == EINTR) {
                continue;
            }
            if (written <= 0) {
                if (m_firstError == 0) {
                    m_firstError = written < 0 ? errno : ENOSPC;
                }
                break;
            }
            next += written;
        }
        const bool complete = next == pptr();
        setp(m_bytes.data(), m_bytes.data() + m_bytes.size());
        return complete ? 0 : -1;
    }

private:
    std::array<char, 4096> m_bytes{};
    int m_firstError = 0;
};

CheckedStandardOutput::CheckedStandardOutput(std::string_view program)
    : m_program(program), m_buffer(std::make_unique<Buffer>()),
      m_previous(std::cout.rdbuf(m_buffer.get()))
{
}

CheckedStandardOutput::~CheckedStandardOutput()
{
    std::cout.flush();
    std::cout.rdbuf(m_previous);
}

bool CheckedStandardOutput::finish()
{
    std::cout.flush();
    errno = 0;
    const bool stdioFlushed = std::fflush(stdout) == 0;
    const int stdioError = stdioFlushed ? 0 : errno;
    int error = m_buffer->firstError();
    if (error == 0) {
        error = stdioError;
    }
    if (error == 0 && std::ferror(stdout) == 0 && !std::cout.fail()) {
        return true;
    }
    // A write through stdout that failed earlier has left only its mark.
    const FileCause cause = error != 0 ? fileCauseFromErrno(error) : FileCause::Generic;
    std::cerr << m_program << ": " << fileCauseMessage(cause, "standard output") << '\n';
    return false;
}

} // namespace morvane::framework
