/*
 * Decides whether a display can be opened by checking the requested Qt platform and the
 * environment first. For any other platform it spawns a probe program from the folder of the
 * shared object holding displayCanBeOpened, then polls for its exit. A probe still running at the
 * time limit is killed and reaped, and counts as failure.
 */
#include "framework/widgets/display_check.h"

#include "framework/display_environment.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <dlfcn.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace morvane::framework {

namespace {

constexpr const char* ProbeName = "morvane-display-probe";
// A display that has not answered by then will not be usable either.
constexpr auto ProbeTimeLimit = std::chrono::seconds(20);
constexpr auto ProbePollInterval = std::chrono::milliseconds(10);

std::string probeBesideThisLibrary()
{
    Dl_info info{};
    // dladdr on a function of this library names the file it was loaded from; a name without a
    // slash makes the probe be looked for in the current directory.
    if (::dladdr(reinterpret_cast<void*>(&displayCanBeOpened), &info) == 0 ||
        info.dli_fname == nullptr)
        return {};
    const std::string library = info.dli_fname;
    const std::size_t slash = library.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : library.substr(0, slash);
    return directory + "/" + ProbeName;
}

bool isExecutable(const std::string& path)
{
    struct stat status
    {
    };
    return !path.empty() && ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

} // namespace

bool probeDisplay(const std::string& probePath)
{
    std::string program = probePath;
    char* argv[] = {program.data(), nullptr};
    pid_t child = 0;
    if (::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + ProbeTimeLimit;
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        // EINTR only means the wait was interrupted, so the loop polls again; any other error ends
        // the probe as failed.
        if (done < 0 && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(child, SIGKILL);
            // Waiting after SIGKILL reaps the child so that none is left unreaped; a wait
            // interrupted by a signal is retried.
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            return false;
        }
        std::this_thread::sleep_for(ProbePollInterval);
    }
}

bool displayCanBeOpened()
{
    const std::string_view platform = requestedQtPlatform();
    if (platform == "offscreen" || platform == "minimal")
        return true;
    // A platform named in QT_QPA_PLATFORM skips this environment check and goes straight to the
    // probe.
    if (platform.empty() && !displayNamedInEnvironment())
        return false;
    const std::string probe = probeBesideThisLibrary();
    // Without its probe, the library trusts the environment.
    return !isExecutable(probe) || probeDisplay(probe);
}

} // namespace morvane::framework
