// Standard output of a command-line program that must tell whether all of
// its output was written.
#pragma once

#include <memory>
#include <string_view>

namespace morvane::framework {

// While it lives, std::cout writes through it to descriptor 1, and the first
// write that fails is remembered with its reason, even when an input
// operation on a tied stream flushed it long before the end.
class CheckedStandardOutput
{
public:
    explicit CheckedStandardOutput(std::string_view program);
    // Gives std::cout its own buffer back; what is still held is written.
    ~CheckedStandardOutput();

    CheckedStandardOutput(const CheckedStandardOutput&) = delete;
    CheckedStandardOutput& operator=(const CheckedStandardOutput&) = delete;

    // Writes out what std::cout and stdout still hold. False when some of the
    // program's output could not be written (a full disk, /dev/full, a closed
    // descriptor); standard error is then told so, as "PROGRAM: MESSAGE", in
    // the framework's words for file failures.
    bool finish();

private:
    class Buffer;
    std::string_view m_program;
    std::unique_ptr<Buffer> m_buffer;
    std::streambuf* m_previous;
};

} // namespace morvane::framework
