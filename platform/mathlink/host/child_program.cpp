/*
 * Spawns a program with posix_spawnp and reaps it with waitpid. The reaped status is kept in
 * m_status, so hasEnded and waitForEnd may be called repeatedly, in any order, without waiting on
 * the pid again.
 */
#include "host/child_program.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace morvane::mathlink::host {

namespace {

int exitStatusOf(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

std::optional<ChildProgram> ChildProgram::start(const std::vector<std::string>& argv)
{
    if (argv.empty())
        return std::nullopt;
    // The pointers borrow argv's strings, which outlive the spawn; a null pointer ends the list.
    std::vector<char*> arguments;
    for (const std::string& argument : argv)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, arguments[0], nullptr, nullptr, arguments.data(), environ) != 0)
        return std::nullopt;
    return ChildProgram(pid);
}

bool ChildProgram::hasEnded()
{
    if (m_status)
        return true;
    int status = 0;
    const pid_t result = ::waitpid(m_pid, &status, WNOHANG);
    if (result == m_pid)
        m_status = exitStatusOf(status);
    return m_status.has_value();
}

int ChildProgram::waitForEnd()
{
    while (!m_status) {
        int status = 0;
        const pid_t result = ::waitpid(m_pid, &status, 0);
        if (result == m_pid)
            m_status = exitStatusOf(status);
        else if (result < 0 && errno != EINTR)
            m_status = -1;
    }
    return *m_status;
}

} // namespace morvane::mathlink::host
