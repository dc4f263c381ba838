// The program the host starts and waits for.
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace morvane::mathlink::host {

class ChildProgram
{
public:
    // Starts argv[0] (found on PATH when it has no slash) with argv, without
    // a shell. Nothing when it cannot be started.
    static std::optional<ChildProgram> start(const std::vector<std::string>& argv);

    // True once the program has ended; never waits.
    bool hasEnded();
    // Waits for the end of the program; its exit status, or -1 when it was
    // ended by a signal.
    int waitForEnd();

private:
    explicit ChildProgram(pid_t pid) : m_pid(pid) {}

    pid_t m_pid;
    std::optional<int> m_status;
};

} // namespace morvane::mathlink::host
