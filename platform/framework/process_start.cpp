#include "framework/process_start.h"

#include "framework/path_names.h"
#include "framework/program_names.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace morvane::framework {

namespace {

// A program a signal ended reports 128 and the signal's number, as a shell does.
constexpr std::int32_t kSignalledExitStatus = 128;

// What the started process reports through the pipe when it cannot become
// the program. The pipe closes on a successful exec, so silence means success.
struct StartFailure
{
    enum Stage : std::int32_t
    {
        Fork = 1,
        ChangeDirectory = 2,
        Exec = 3,
    };
    std::int32_t stage = 0;
    std::int32_t error = 0;
};

// Everything the child needs, prepared before fork: after fork only
// async-signal-safe calls are allowed.
struct LaunchPlan
{
    std::string programPath;
    std::vector<std::string> arguments;
    std::vector<char*> argumentPointers;
    StartOptions options;
    // Standard output and error for the program, or -1 to keep this process's.
    int outputDescriptor = -1;
};

std::int32_t resultForExecError(int error, const std::string& programPath)
{
    switch (error) {
    case ENOENT:
        return directoryOfPathExists(programPath) ? StartFileNotFound : StartPathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return StartPathNotFound;
    case ENOMEM:
    case EAGAIN:
    case E2BIG:
    case EMFILE:
    case ENFILE:
        return StartOutOfResources;
    default:
        return StartBadFormat;
    }
}

std::int32_t resultForFailure(const StartFailure& failure, const std::string& programPath)
{
    switch (failure.stage) {
    case StartFailure::ChangeDirectory:
        return StartPathNotFound;
    case StartFailure::Exec:
        return resultForExecError(failure.error, programPath);
    default:
        return StartOutOfResources;
    }
}

[[noreturn]] void reportFailure(int reportDescriptor, StartFailure::Stage stage, int error)
{
    const StartFailure failure{.stage = stage, .error = error};
    // Nothing more can be done when even the report fails; the parent then
    // takes the silence for success.
    [[maybe_unused]] const ssize_t written = ::write(reportDescriptor, &failure, sizeof failure);
    ::_exit(127);
}

// The program starts with the signal state a fresh process has, not with the
// blocked or ignored signals of this one.
void resetSignals()
{
    sigset_t noSignals;
    ::sigemptyset(&noSignals);
    ::sigprocmask(SIG_SETMASK, &noSignals, nullptr);
    struct sigaction defaultAction
    {
    };
    defaultAction.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal) {
        ::sigaction(signal, &defaultAction, nullptr);
    }
}

[[noreturn]] void becomeProgram(const LaunchPlan& plan, int reportDescriptor)
{
    resetSignals();
    const StartOptions& options = plan.options;
    if (!options.workingDirectory.empty() && ::chdir(options.workingDirectory.c_str()) != 0) {
        reportFailure(reportDescriptor, StartFailure::ChangeDirectory, errno);
    }
    const int nullInput = ::open("/dev/null", O_RDONLY);
    if (nullInput >= 0 && nullInput != STDIN_FILENO) {
        ::dup2(nullInput, STDIN_FILENO);
        ::close(nullInput);
    }
    if (plan.outputDescriptor >= 0) {
        ::dup2(plan.outputDescriptor, STDOUT_FILENO);
        ::dup2(plan.outputDescriptor, STDERR_FILENO);
    } else if (options.outputToStandardError) {
        ::dup2(STDERR_FILENO, STDOUT_FILENO);
    }
    // Descriptors this process opened without O_CLOEXEC must not leak into
    // the program; the report pipe stays open until the exec succeeds.
#ifdef CLOSE_RANGE_CLOEXEC
    ::close_range(STDERR_FILENO + 1, ~0U, CLOSE_RANGE_CLOEXEC);
#endif
    if (options.inheritedDescriptor > STDERR_FILENO) {
        ::fcntl(options.inheritedDescriptor, F_SETFD, 0);
    }
    ::execve(plan.programPath.c_str(), plan.argumentPointers.data(), environ);
    reportFailure(reportDescriptor, StartFailure::Exec, errno);
}

// Closes every descriptor above the standard streams but the two given.
void closeAllBut(int first, int second)
{
#ifdef CLOSE_RANGE_CLOEXEC
    unsigned next = STDERR_FILENO + 1;
    for (const int kept : {std::min(first, second), std::max(first, second)}) {
        if (kept < 0 || static_cast<unsigned>(kept) < next) {
            continue;
        }
        if (static_cast<unsigned>(kept) > next) {
            ::close_range(next, static_cast<unsigned>(kept) - 1, 0);
        }
        next = static_cast<unsigned>(kept) + 1;
    }
    ::close_range(next, ~0U, 0);
#else
    (void)first;
    (void)second;
#endif
}

// The watcher forks the program, waits for it and writes its exit status to
// exitDescriptor. It may outlive the starter by far, so it holds none of
// the starter's other descriptors.
[[noreturn]] void watchProgram(const LaunchPlan& plan, int reportDescriptor, int exitDescriptor)
{
    resetSignals();
    closeAllBut(reportDescriptor, exitDescriptor);
    const pid_t program = ::fork();
    if (program < 0) {
        reportFailure(reportDescriptor, StartFailure::Fork, errno);
    }
    if (program == 0) {
        becomeProgram(plan, reportDescriptor);
    }
    // The starter learns that the program runs when the report pipe closes.
    ::close(reportDescriptor);
    int status = 0;
    while (::waitpid(program, &status, 0) < 0) {
        if (errno != EINTR) {
            ::_exit(0);
        }
    }
    const std::int32_t exitStatus =
        WIFEXITED(status) ? WEXITSTATUS(status) : kSignalledExitStatus + WTERMSIG(status);
    [[maybe_unused]] const ssize_t written =
        ::write(exitDescriptor, &exitStatus, sizeof exitStatus);
    ::_exit(0);
}

// The intermediate process starts a new session and forks the program (or
// its watcher), then ends at once: that process is adopted by init and
// never becomes a zombie of ours.
[[noreturn]] void runIntermediate(const LaunchPlan& plan, int reportDescriptor, int exitDescriptor)
{
    ::setsid();
    const pid_t child = ::fork();
    if (child < 0) {
        reportFailure(reportDescriptor, StartFailure::Fork, errno);
    }
    if (child == 0) {
        if (exitDescriptor >= 0) {
            watchProgram(plan, reportDescriptor, exitDescriptor);
        }
        becomeProgram(plan, reportDescriptor);
    }
    ::_exit(0);
}

void waitForExit(pid_t process)
{
    while (::waitpid(process, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// Reads the report until the pipe closes; false when there was none.
bool readFailure(int descriptor, StartFailure* failure)
{
    auto* bytes = reinterpret_cast<char*>(failure);
    std::size_t got = 0;
    while (got < sizeof *failure) {
        const ssize_t result = ::read(descriptor, bytes + got, sizeof *failure - got);
        if (result < 0 && errno == EINTR) {
            continue;
        }
        if (result <= 0) {
            break;
        }
        got += static_cast<std::size_t>(result);
    }
    return got == sizeof *failure;
}

// Starts the plan's program. With exitDescriptor, the program is watched:
// on success *exitDescriptor is the read end of a pipe that gives its exit
// status when it ends; otherwise it is -1.
std::int32_t launch(LaunchPlan& plan, int* exitDescriptor = nullptr)
{
    for (std::string& argument : plan.arguments) {
        plan.argumentPointers.push_back(argument.data());
    }
    plan.argumentPointers.push_back(nullptr);

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        return StartOutOfResources;
    }
    int exit[2] = {-1, -1};
    if (exitDescriptor != nullptr) {
        *exitDescriptor = -1;
        if (::pipe2(exit, O_CLOEXEC) != 0) {
            ::close(report[0]);
            ::close(report[1]);
            return StartOutOfResources;
        }
    }
    const auto closeAll = [&] {
        for (const int descriptor : {report[0], report[1], exit[0], exit[1]}) {
            if (descriptor >= 0) {
                ::close(descriptor);
            }
        }
    };
    const pid_t intermediate = ::fork();
    if (intermediate < 0) {
        closeAll();
        return StartOutOfResources;
    }
    if (intermediate == 0) {
        ::close(report[0]);
        if (exit[0] >= 0) {
            ::close(exit[0]);
        }
        runIntermediate(plan, report[1], exit[1]);
    }
    ::close(report[1]);
    report[1] = -1;
    if (exit[1] >= 0) {
        ::close(exit[1]);
        exit[1] = -1;
    }
    waitForExit(intermediate);
    StartFailure failure;
    const bool failed = readFailure(report[0], &failure);
    if (failed) {
        closeAll();
        return resultForFailure(failure, plan.programPath);
    }
    ::close(report[0]);
    if (exitDescriptor != nullptr) {
        *exitDescriptor = exit[0];
    }
    return StartSucceeded;
}

// The file a program's output is appended to, opened here so that the child
// only has to take it over; /dev/null when it cannot be opened. A log that
// has grown past OutputFileLimit starts anew, so that it never fills a disk.
int openOutputFile(const std::string& path)
{
    constexpr off_t OutputFileLimit = off_t{1} << 20;
    struct stat status
    {
    };
    const bool tooLarge = ::stat(path.c_str(), &status) == 0 && status.st_size > OutputFileLimit;
    const int flags =
        O_WRONLY | O_CREAT | O_APPEND | O_NOCTTY | O_CLOEXEC | (tooLarge ? O_TRUNC : 0);
    const int descriptor = ::open(path.c_str(), flags, 0600);
    return descriptor >= 0 ? descriptor : ::open("/dev/null", O_WRONLY | O_CLOEXEC);
}

std::int32_t fileAvailability(const std::string& file)
{
    struct stat status
    {
    };
    if (::stat(file.c_str(), &status) == 0) {
        return StartSucceeded;
    }
    if (errno == ENOENT) {
        return directoryOfPathExists(file) ? StartFileNotFound : StartPathNotFound;
    }
    return StartPathNotFound;
}

// The plan for argv: the program found on PATH, or the StartResult of a
// failed search.
std::int32_t planFor(const std::vector<std::string>& argv, LaunchPlan* plan)
{
    if (argv.empty()) {
        return StartOutOfResources;
    }
    plan->arguments = argv;
    plan->arguments[0] = linuxProgramName(argv[0]);
    ProgramLocation location = locateProgram(plan->arguments[0]);
    if (location.path.empty()) {
        return location.failure;
    }
    plan->programPath = std::move(location.path);
    return StartSucceeded;
}

// The command line that opens or edits a file, or the StartResult that
// tells why there is none.
std::int32_t shellCommandFor(std::string_view verb, const std::string& file,
                             std::vector<std::string>* argv)
{
    const std::string upperVerb = toUpperAscii(verb);
    if (!upperVerb.empty() && upperVerb != "OPEN" && upperVerb != "EDIT") {
        return StartNoAssociation;
    }
    if (file.empty()) {
        return StartFileNotFound;
    }
    if (const std::int32_t availability = fileAvailability(file); availability != StartSucceeded) {
        return availability;
    }
    // A name starting with '-' would be taken for an option.
    const std::string argument = fileArgument(file);
    const char* shell = std::getenv("MORVANE_SHELL");
    if (shell != nullptr && *shell != '\0') {
        *argv = {shell, upperVerb == "EDIT" ? "edit" : "open", argument};
    } else {
        *argv = {"xdg-open", argument};
    }
    return StartSucceeded;
}

} // namespace

std::int32_t startDetached(const std::vector<std::string>& argv, const StartOptions& options)
{
    LaunchPlan plan;
    if (const std::int32_t found = planFor(argv, &plan); found != StartSucceeded) {
        return found;
    }
    plan.options = options;
    if (options.outputFile.empty()) {
        return launch(plan);
    }
    plan.outputDescriptor = openOutputFile(options.outputFile);
    const std::int32_t result = launch(plan);
    if (plan.outputDescriptor >= 0) {
        ::close(plan.outputDescriptor);
    }
    return result;
}

std::int32_t startDetached(const std::vector<std::string>& argv,
                           const std::string& workingDirectory)
{
    StartOptions options;
    options.workingDirectory = workingDirectory;
    return startDetached(argv, options);
}

WatchedStart shellOpenWatched(std::string_view verb, const std::string& file)
{
    WatchedStart start;
    std::vector<std::string> argv;
    LaunchPlan plan;
    start.result = shellCommandFor(verb, file, &argv);
    if (start.result == StartSucceeded) {
        start.result = planFor(argv, &plan);
    }
    if (start.result == StartSucceeded) {
        start.result = launch(plan, &start.exitDescriptor);
    }
    return start;
}

std::optional<std::int32_t> readExitStatus(int exitDescriptor)
{
    std::int32_t status = 0;
    ssize_t got = -1;
    do {
        got = ::read(exitDescriptor, &status, sizeof status);
    } while (got < 0 && errno == EINTR);
    ::close(exitDescriptor);
    if (got != static_cast<ssize_t>(sizeof status)) {
        return std::nullopt;
    }
    return status;
}

} // namespace morvane::framework
