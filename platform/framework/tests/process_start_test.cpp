/*
 * Checks startDetached and the shell-open functions by running a fake shell script, installed
 * under chosen names in a temporary directory placed first on PATH. Each run of the script logs
 * its name, working directory, standard streams, open descriptors, pid, arguments and session to a
 * file named after its pid, in the directory that MORVANE_TEST_LOG_DIR names. nextInvocation polls
 * for the next log it has not yet returned, and parseLog reads that log into an Invocation. The
 * fixture scopes PATH and the log directory and holds MORVANE_CSOUND and MORVANE_SHELL at no
 * value, so each test sets only what it needs.
 */
#include "framework/process_start.h"
#include "scoped_environment.h"
#include "temporary_directory.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace morvane::framework {
namespace {

using test_support::ScopedEnvironment;
using test_support::TemporaryDirectory;

// Logs how it was started into a file of its own, written under another name
// first so that the test never sees half a log.
constexpr const char* kFakeProgram = R"script(#!/bin/sh
log="$MORVANE_TEST_LOG_DIR/call-$$"
echo "output of $$"
echo "errors of $$" >&2
stdout=$(readlink /proc/$$/fd/1)
stderr=$(readlink /proc/$$/fd/2)
open_files=$(for fd in /proc/$$/fd/*; do readlink "$fd"; done)
{
    printf 'program=%s\n' "${0##*/}"
    printf 'cwd=%s\n' "$(pwd -P)"
    printf 'stdin=%s\n' "$(readlink /proc/$$/fd/0)"
    printf 'stdout=%s\n' "$stdout"
    printf 'stderr=%s\n' "$stderr"
    printf '%s\n' "$open_files" | sed 's/^/open=/'
    printf 'pid=%s\n' "$$"
    for argument in "$@"; do
        printf 'arg=%s\n' "$argument"
    done
    read -r stat < /proc/$$/stat
    set -- $stat
    printf 'session=%s\n' "$6"
} > "$log.tmp"
mv "$log.tmp" "$log"
)script";

// One started program as its log describes it. session comes from the sixth field of
// /proc/<pid>/stat and stays 0 when the log has no such line.
struct Invocation
{
    std::string program;
    std::string workingDirectory;
    std::string standardInput;
    std::string standardOutput;
    std::string standardError;
    std::vector<std::string> openFiles;
    std::string pid;
    std::vector<std::string> arguments;
    pid_t session = 0;
};

// Each line is split at its first '=', so a value may itself contain '='. Unknown keys are
// ignored, and open and arg lines accumulate in order.
Invocation parseLog(const std::filesystem::path& path)
{
    Invocation invocation;
    std::ifstream log(path);
    std::string line;
    while (std::getline(log, line)) {
        const auto equals = line.find('=');
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        if (key == "program") {
            invocation.program = value;
        } else if (key == "cwd") {
            invocation.workingDirectory = value;
        } else if (key == "stdin") {
            invocation.standardInput = value;
        } else if (key == "stdout") {
            invocation.standardOutput = value;
        } else if (key == "stderr") {
            invocation.standardError = value;
        } else if (key == "open") {
            invocation.openFiles.push_back(value);
        } else if (key == "pid") {
            invocation.pid = value;
        } else if (key == "arg") {
            invocation.arguments.push_back(value);
        } else if (key == "session") {
            invocation.session = static_cast<pid_t>(std::stol(value));
        }
    }
    return invocation;
}

// waitpid with -1 and WNOHANG fails with ECHILD only when the caller has no children at all. A
// result of 0 means a child still runs, and a pid means a child had ended, which this call also
// reaps.
bool hasZombieOrChild()
{
    errno = 0;
    return !(::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD);
}

std::string systemPath()
{
    const char* path = std::getenv("PATH");
    return path != nullptr ? path : "/usr/bin:/bin";
}

class ProcessStartTest : public ::testing::Test
{
protected:
    // The programs directory comes before the system path, so a fake csound or xdg-open is found
    // before any real one.
    ProcessStartTest()
        : m_path("PATH", programs.path().string() + ":" + systemPath()),
          m_logDirectory("MORVANE_TEST_LOG_DIR", logs.path().string()),
          m_csound("MORVANE_CSOUND", std::nullopt), m_shell("MORVANE_SHELL", std::nullopt)
    {
    }

    std::string installFakeProgram(const std::string& name, const TemporaryDirectory& where)
    {
        const std::string path = where.file(name);
        // The temporary stream is closed at the end of this statement, so the script is complete
        // before it is made executable.
        std::ofstream(path) << kFakeProgram;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path;
    }

    std::string installFakeProgram(const std::string& name)
    {
        return installFakeProgram(name, programs);
    }

    // Waits for the next program to log its start, which it does right away.
    Invocation nextInvocation()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            // Directory order is unspecified, so a test must start one program at a time and
            // collect its log before starting the next.
            for (const auto& entry : std::filesystem::directory_iterator(logs.path())) {
                const std::string name = entry.path().filename().string();
                // A ".tmp" name is a log the script is still writing; it is taken only after the
                // rename.
                if (name.starts_with("call-") && !name.ends_with(".tmp") &&
                    !m_seenLogs.contains(name)) {
                    m_seenLogs.insert(name);
                    return parseLog(entry.path());
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "no program logged its start";
        // An empty Invocation makes the caller's expectations fail instead of crashing.
        return {};
    }

    std::size_t logCount() const
    {
        return static_cast<std::size_t>(
            std::distance(std::filesystem::directory_iterator(logs.path()), {}));
    }

    TemporaryDirectory programs;
    TemporaryDirectory logs;
    TemporaryDirectory work;

private:
    ScopedEnvironment m_path;
    ScopedEnvironment m_logDirectory;
    ScopedEnvironment m_csound;
    ScopedEnvironment m_shell;
    std::set<std::string> m_seenLogs;
};

TEST_F(ProcessStartTest, PassesEveryArgumentUnchangedToADetachedProgram)
{
    installFakeProgram("fake-program");
    // Spaces, an empty string, leading dashes and shell characters must all arrive unchanged,
    // which a start through a shell would alter.
    const std::vector<std::string> arguments = {
        "two words", "--dash", "-x", "", "semi;colon $HOME `id` 'quoted' \"double\"", "*"};
    std::vector<std::string> argv = {"fake-program"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());

    ASSERT_EQ(startDetached(argv), StartSucceeded);
    // Checked right after the return: startDetached must leave neither a running child nor an
    // unreaped one behind.
    EXPECT_FALSE(hasZombieOrChild()) << "the started program is still a child of the caller";

    const Invocation invocation = nextInvocation();
    EXPECT_EQ(invocation.program, "fake-program");
    EXPECT_EQ(invocation.arguments, arguments);
    EXPECT_EQ(invocation.standardInput, "/dev/null");
    EXPECT_NE(invocation.session, 0);
    // getsid(0) is this test process's session, so the program must run in a session of its own.
    EXPECT_NE(invocation.session, ::getsid(0));
}

TEST_F(ProcessStartTest, RunsInTheRequestedWorkingDirectory)
{
    installFakeProgram("fake-program");
    ASSERT_EQ(startDetached({"fake-program"}, work.path().string()), StartSucceeded);
    // The script reports its directory with symbolic links resolved, hence the canonical path.
    EXPECT_EQ(nextInvocation().workingDirectory, std::filesystem::canonical(work.path()).string());

    // A missing working directory fails before any program runs; the single log belongs to the
    // first start.
    EXPECT_EQ(startDetached({"fake-program"}, work.file("missing")), StartPathNotFound);
    EXPECT_FALSE(hasZombieOrChild());
    EXPECT_EQ(logCount(), 1u);
}

// The output file takes the program's standard output and error, appended;
// one that has grown large starts anew. A descriptor of the caller's that
// was not marked close-on-exec does not reach the program.
TEST_F(ProcessStartTest, SendsOutputToTheOutputFileAndHandsOnNoOtherDescriptor)
{
    installFakeProgram("fake-program");
    const std::string held = work.file("held-by-the-caller");
    // Opened without O_CLOEXEC, so only startDetached itself can keep it from reaching the
    // program.
    const int heldDescriptor = ::open(held.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(heldDescriptor, 0);
    const std::string output = work.file("program.log");
    // 2 << 20 bytes (2 MiB) of filler; the test expects none of it to remain after the first
    // start.
    std::ofstream(output) << std::string(std::size_t{2} << 20, 'x');

    StartOptions options;
    options.outputFile = output;
    ASSERT_EQ(startDetached({"fake-program"}, options), StartSucceeded);
    const Invocation first = nextInvocation();
    // The first program echoes both lines before it logs, so once its log is read its output is in
    // the file, and the second run must append after it.
    ASSERT_EQ(startDetached({"fake-program"}, options), StartSucceeded);
    const Invocation second = nextInvocation();
    ::close(heldDescriptor);

    for (const Invocation& invocation : {first, second}) {
        EXPECT_EQ(invocation.standardInput, "/dev/null");
        EXPECT_EQ(invocation.standardOutput, output);
        EXPECT_EQ(invocation.standardError, output);
        EXPECT_EQ(std::count(invocation.openFiles.begin(), invocation.openFiles.end(), held), 0);
    }
    std::ifstream log(output);
    const std::string text{std::istreambuf_iterator<char>(log), {}};
    EXPECT_EQ(text, "output of " + first.pid + "\nerrors of " + first.pid + "\noutput of " +
                        second.pid + "\nerrors of " + second.pid + "\n");
}

TEST_F(ProcessStartTest, ReportsWhyAProgramCannotStart)
{
    const std::string notExecutable = work.file("not-executable");
    std::ofstream(notExecutable) << "#!/bin/sh\n";
    const std::string garbage = installFakeProgram("garbage", work);
    // Rewritten after installFakeProgram, so the file stays executable but holds nothing that can
    // run as a program.
    std::ofstream(garbage) << "\x7f"
                              "ELF garbage";
    std::ofstream(programs.file("plain-data")) << "data";

    struct Case
    {
        std::vector<std::string> argv;
        std::int32_t result;
    };
    // An empty argv gives StartOutOfResources, and a path running through a regular file gives
    // StartPathNotFound. A file without execute permission, a directory or junk gives
    // StartBadFormat. A name with no mapping, such as notepad.exe, is simply not found.
    const std::vector<Case> cases = {
        {{}, StartOutOfResources},
        {{""}, StartFileNotFound},
        {{"morvane-no-such-program"}, StartFileNotFound},
        {{work.file("missing")}, StartFileNotFound},
        {{work.file("missing-dir/program")}, StartPathNotFound},
        {{notExecutable + "/below"}, StartPathNotFound},
        {{notExecutable}, StartBadFormat},
        {{garbage}, StartBadFormat},
        {{work.path().string()}, StartBadFormat},
        {{"plain-data"}, StartBadFormat},
        {{"notepad.exe"}, StartFileNotFound},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(startDetached(c.argv), c.result) << (c.argv.empty() ? "(empty)" : c.argv[0]);
    }
    EXPECT_FALSE(hasZombieOrChild());
}

TEST_F(ProcessStartTest, NeverSearchesTheCurrentDirectory)
{
    installFakeProgram("only-here", work);
    // An empty entry, "." and a relative entry each name the current directory or one below it.
    // None of them is searched, and the directory that is searched lacks only-here.
    const ScopedEnvironment path("PATH", ":.:relative:" + programs.path().string());
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(work.path());
    const std::int32_t result = startDetached({"only-here"});
    std::filesystem::current_path(previous);
    EXPECT_EQ(result, StartFileNotFound);
    EXPECT_EQ(logCount(), 0u);
}

TEST_F(ProcessStartTest, MapsWindowsProgramNames)
{
    installFakeProgram("csound");
    installFakeProgram("xdg-open");
    // Any letter case of csound, with or without .exe, runs the program named csound; the
    // arguments after the name pass through.
    for (const std::string name : {"Csound", "CSound", "CSOUND.EXE", "csound.exe", "Csound.Exe"}) {
        ASSERT_EQ(startDetached({name, "-W", "song.orc"}), StartSucceeded) << name;
        const Invocation invocation = nextInvocation();
        EXPECT_EQ(invocation.program, "csound") << name;
        EXPECT_EQ(invocation.arguments, (std::vector<std::string>{"-W", "song.orc"}));
    }
    ASSERT_EQ(startDetached({"MPLAYER.EXE", "take.wav"}), StartSucceeded);
    const Invocation player = nextInvocation();
    EXPECT_EQ(player.program, "xdg-open");
    EXPECT_EQ(player.arguments, std::vector<std::string>{"take.wav"});
}

TEST_F(ProcessStartTest, MorvaneCsoundNamesTheProgramToRunInstead)
{
    installFakeProgram("csound");
    const std::string byPath = installFakeProgram("csound-by-path", work);
    installFakeProgram("csound-by-name");
    // A full path in MORVANE_CSOUND is run directly, and a bare name is found on PATH; either one
    // takes the place of csound.
    for (const auto& [replacement, program] :
         {std::pair<std::string, std::string>{byPath, "csound-by-path"},
          {"csound-by-name", "csound-by-name"}}) {
        const ScopedEnvironment csound("MORVANE_CSOUND", replacement);
        ASSERT_EQ(startDetached({"CSOUND.EXE", "a.csd"}), StartSucceeded);
        const Invocation invocation = nextInvocation();
        EXPECT_EQ(invocation.program, program);
        EXPECT_EQ(invocation.arguments, std::vector<std::string>{"a.csd"});
    }
    // A value naming no file fails the start even though a fake csound is on PATH, so there is no
    // fallback.
    const ScopedEnvironment missing("MORVANE_CSOUND", work.file("no-csound-here"));
    EXPECT_EQ(startDetached({"csound"}), StartFileNotFound);
}

// Opens as the UI services do, and waits for the opener to end.
std::int32_t shellOpen(std::string_view verb, const std::string& file)
{
    const WatchedStart start = shellOpenWatched(verb, file);
    // A negative descriptor means nothing was started and there is nothing to wait for.
    if (start.exitDescriptor >= 0)
        readExitStatus(start.exitDescriptor);
    return start.result;
}

TEST_F(ProcessStartTest, ShellOpenHandsExistingFilesToMorvaneShell)
{
    const std::string handler = installFakeProgram("shell-handler", work);
    const ScopedEnvironment shell("MORVANE_SHELL", handler);
    const std::string document = work.file("my song.wav");
    std::ofstream(document) << "RIFF";

    // A missing file or directory and an unknown verb all fail before the handler runs, as the
    // zero log count then shows.
    EXPECT_EQ(shellOpen("open", ""), StartFileNotFound);
    EXPECT_EQ(shellOpen("open", work.file("missing.wav")), StartFileNotFound);
    EXPECT_EQ(shellOpen("open", work.file("missing-dir/a.wav")), StartPathNotFound);
    EXPECT_EQ(shellOpen("print", document), StartNoAssociation);
    EXPECT_EQ(logCount(), 0u);

    ASSERT_EQ(shellOpen("open", document), StartSucceeded);
    Invocation invocation = nextInvocation();
    EXPECT_EQ(invocation.program, "shell-handler");
    // The handler gets the verb and the file as two separate arguments.
    EXPECT_EQ(invocation.arguments, (std::vector<std::string>{"open", document}));

    std::ofstream(work.file("-dash.sco")) << "f1";
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(work.path());
    const std::int32_t result = shellOpen("EDIT", "-dash.sco");
    std::filesystem::current_path(previous);
    ASSERT_EQ(result, StartSucceeded);
    invocation = nextInvocation();
    // The verb is lower-cased, and a relative name starting with a dash gains "./" rather than
    // being made absolute.
    EXPECT_EQ(invocation.arguments, (std::vector<std::string>{"edit", "./-dash.sco"}));
    EXPECT_EQ(logCount(), 2u);
}

TEST_F(ProcessStartTest, ShellOpenUsesXdgOpenWithoutMorvaneShell)
{
    installFakeProgram("xdg-open");
    const std::string document = work.file("score.sco");
    std::ofstream(document) << "i1 0 1";
    // Without MORVANE_SHELL the verb, even an empty one, is dropped, and xdg-open gets only the
    // path.
    for (const std::string verb : {"open", "edit", ""}) {
        ASSERT_EQ(shellOpen(verb, document), StartSucceeded) << verb;
        const Invocation invocation = nextInvocation();
        EXPECT_EQ(invocation.program, "xdg-open");
        EXPECT_EQ(invocation.arguments, std::vector<std::string>{document});
    }
    EXPECT_FALSE(hasZombieOrChild());
}

TEST_F(ProcessStartTest, AWatchedOpenTellsHowTheOpenerEnded)
{
    const std::string document = work.file("help.htm");
    std::ofstream(document) << "<html></html>";
    // Each opener script ends in its own way. A normal exit reports its code, and death by a
    // signal reports 128 plus the signal number: 143 for SIGTERM (15).
    const struct
    {
        const char* body;
        std::int32_t status;
    } openers[] = {
        {"exit 0", 0},
        {"exit 3", 3},
        {"kill -TERM $$", 128 + 15},
    };
    for (const auto& opener : openers) {
        SCOPED_TRACE(opener.body);
        // The stream is written and closed before the permissions change, and each round replaces
        // the previous opener.
        std::ofstream(programs.file("xdg-open")) << "#!/bin/sh\n" << opener.body << "\n";
        std::filesystem::permissions(programs.file("xdg-open"), std::filesystem::perms::owner_all);
        const WatchedStart start = shellOpenWatched("open", document);
        ASSERT_EQ(start.result, StartSucceeded);
        ASSERT_GE(start.exitDescriptor, 0);
        EXPECT_EQ(readExitStatus(start.exitDescriptor), opener.status);
    }

    const WatchedStart missing = shellOpenWatched("open", work.file("missing.htm"));
    EXPECT_EQ(missing.result, StartFileNotFound);
    EXPECT_EQ(missing.exitDescriptor, -1);
    EXPECT_FALSE(hasZombieOrChild());
}

} // namespace
} // namespace morvane::framework
