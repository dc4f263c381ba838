// Runs a program from an argument vector in a directory of the test's
// choice and collects what it writes to its standard output.
#pragma once

#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace morvane::automation::test_support {

struct ProgramRun
{
    int exitStatus = -1;
    std::string output;
};

inline ProgramRun runProgram(const std::vector<std::string>& argv, const std::string& directory)
{
    int output[2];
    if (::pipe(output) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(output[1], STDOUT_FILENO);
        ::close(output[0]);
        ::close(output[1]);
        if (::chdir(directory.c_str()) != 0)
            ::_exit(126);
        std::vector<char*> arguments;
        for (const std::string& argument : argv)
            arguments.push_back(const_cast<char*>(argument.c_str()));
        arguments.push_back(nullptr);
        ::execv(arguments[0], arguments.data());
        ::_exit(127);
    }
    ::close(output[1]);
    ProgramRun run;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(output[0], buffer, sizeof buffer)) > 0)
        run.output.append(buffer, static_cast<std::size_t>(got));
    ::close(output[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace morvane::automation::test_support
