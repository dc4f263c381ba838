// Runs a program from an argument vector in a directory of the test's
// choice, with its standard input and output on pipes of the test's.
#pragma once

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <poll.h>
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

// A program that runs while the test talks to it.
struct StartedProgram
{
    pid_t pid = -1;
    // Its standard input, for the test to write.
    int input = -1;
    // Its standard output (and standard error, when asked for), for the test to read.
    int output = -1;
};

// A generous time for a program to end, so that a program that hangs fails
// its test instead of stalling the run.
constexpr auto ProgramTimeLimit = std::chrono::seconds(120);

inline StartedProgram startProgram(const std::vector<std::string>& argv,
                                   const std::string& directory, bool errorsToOutput = false)
{
    int input[2];
    int output[2];
    if (::pipe2(input, O_CLOEXEC) != 0)
        return {};
    if (::pipe2(output, O_CLOEXEC) != 0) {
        ::close(input[0]);
        ::close(input[1]);
        return {};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(input[0], STDIN_FILENO);
        ::dup2(output[1], STDOUT_FILENO);
        if (errorsToOutput)
            ::dup2(output[1], STDERR_FILENO);
        if (::chdir(directory.c_str()) != 0)
            ::_exit(126);
        std::vector<char*> arguments;
        for (const std::string& argument : argv)
            arguments.push_back(const_cast<char*>(argument.c_str()));
        arguments.push_back(nullptr);
        ::execv(arguments[0], arguments.data());
        ::_exit(127);
    }
    ::close(input[0]);
    ::close(output[1]);
    return {child, input[1], output[0]};
}

// Reads until the end of the output, or until `deadline`; false when the
// deadline came first.
inline bool readUntil(int descriptor, std::string& text,
                      std::chrono::steady_clock::time_point deadline, char stopAfter = '\0')
{
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd readable{descriptor, POLLIN, 0};
        const int ready = ::poll(&readable, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        char byte[4096];
        const ssize_t got = ::read(descriptor, byte, stopAfter ? 1 : sizeof byte);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return true;
        text.append(byte, static_cast<std::size_t>(got));
        if (stopAfter && byte[0] == stopAfter)
            return true;
    }
}

// The next line the program writes, without its line end; nothing when none
// comes in time.
inline std::optional<std::string> readLine(const StartedProgram& program)
{
    std::string line;
    if (!readUntil(program.output, line, std::chrono::steady_clock::now() + ProgramTimeLimit,
                   '\n') ||
        !line.ends_with('\n'))
        return std::nullopt;
    line.pop_back();
    return line;
}

// Closes the program's input and collects what it writes until its output
// ends. A program that is not done within ProgramTimeLimit is killed; its
// exit status is then -1.
inline ProgramRun finishProgram(StartedProgram& program)
{
    ::close(program.input);
    ProgramRun run;
    const bool ended =
        readUntil(program.output, run.output, std::chrono::steady_clock::now() + ProgramTimeLimit);
    ::close(program.output);
    if (!ended)
        ::kill(program.pid, SIGKILL);
    int status = 0;
    while (::waitpid(program.pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.exitStatus = ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

inline ProgramRun runProgram(const std::vector<std::string>& argv, const std::string& directory)
{
    StartedProgram program = startProgram(argv, directory);
    return finishProgram(program);
}

} // namespace morvane::automation::test_support
