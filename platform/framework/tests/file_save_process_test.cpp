// A save and the process around it: the file-size limit fails a save like a
// full disk instead of ending the process, and a save that dies leaves no
// scratch file that outlives it.
#include "framework/file_exception.h"
#include "framework/file_save.h"
#include "framework/tests/saved_through_file_save.h"
#include "temporary_directory.h"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace morvane::framework {
namespace {

using test_support::directoryEntries;
using test_support::TemporaryDirectory;
using test_support::wholeFileText;

// Runs work in a child process and gives what it wrote to `report`, or
// "ended by signal N" when a signal ended it.
template <typename Work> std::string reportOfChild(const Work& work)
{
    int pipe[2];
    if (::pipe(pipe) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        const std::string report = work();
        const ssize_t written = ::write(pipe[1], report.data(), report.size());
        ::_exit(written == static_cast<ssize_t>(report.size()) ? 0 : 1);
    }
    ::close(pipe[1]);
    std::string report;
    char buffer[256];
    for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<std::size_t>(got));
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status))
        return "ended by signal " + std::to_string(WTERMSIG(status));
    return report;
}

TEST(FileSave, TheFileSizeLimitFailsASaveLikeAFullDisk)
{
    TemporaryDirectory directory;
    const std::string path = directory.file("song.osc");
    std::ofstream(path) << "old";

    const std::string report = reportOfChild([&path] {
        // As a shell's "ulimit -f" leaves a program: the signal at its
        // default action, which ends the process.
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{1024, 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string outcome;
        try {
            saveWholeFile(path, std::string(5000, 'n'));
            outcome = "saved";
        } catch (const FileException& failure) {
            outcome = std::to_string(static_cast<int>(failure.cause())) + " " + failure.message();
        }
        // The signal is neither left blocked nor pending to end the process later.
        sigset_t blocked;
        sigset_t pending;
        ::pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
        ::sigpending(&pending);
        if (::sigismember(&blocked, SIGXFSZ) == 1 || ::sigismember(&pending, SIGXFSZ) == 1)
            outcome += " (signal left behind)";
        return outcome;
    });

    EXPECT_EQ(report, "13 File too large while accessing " + path + ".");
    EXPECT_EQ(wholeFileText(path), "old");
    EXPECT_EQ(directoryEntries(directory.path()), std::set<std::string>{"song.osc"});
}

TEST(FileSave, ScratchFilesDoNotOutliveTheirSave)
{
    TemporaryDirectory directory;
    const std::string path = directory.file("song.osc");
    std::ofstream(path) << "old";

    // A save killed halfway, while its scratch file holds much of the new content.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        FileSave save(path);
        const std::string piece(65536, 'n');
        for (int i = 0; i < 16; ++i)
            save.file().write(piece.data(), piece.size());
        ::write(ready[1], "w", 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char written = 0;
    ASSERT_EQ(::read(ready[0], &written, 1), 1);
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);

    // Named scratch files: one left by a save that died before it could
    // remove it, one that a save in another process is writing now.
    const std::string abandoned = directory.file(".morvane-save-k1LLed");
    const std::string live = directory.file(".morvane-save-Wr1tes");
    std::ofstream(abandoned) << "half a score";
    std::ofstream(live) << "half a score";
    const int liveLock = ::open(live.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(liveLock, LOCK_EX), 0);

    saveWholeFile(path, "new");
    ::close(liveLock);

    EXPECT_EQ(wholeFileText(path), "new");
    EXPECT_EQ(directoryEntries(directory.path()),
              (std::set<std::string>{"song.osc", ".morvane-save-Wr1tes"}));
}

// Only names of the very form a save gives its scratch files are taken for
// abandoned ones: the prefix and six letters or digits, nothing more or less.
TEST(FileSave, AFileThatOnlyBeginsLikeAScratchNameSurvivesASave)
{
    TemporaryDirectory directory;
    const std::string path = directory.file("song.osc");
    std::ofstream(path) << "old";
    const std::set<std::string> lookAlikes{".morvane-save-my-notes.txt", ".morvane-save-",
                                           ".morvane-save-k1LLe",        ".morvane-save-k1LLed7",
                                           ".morvane-save-k1-Le",        ".morvane-save-k1LLe\xE9",
                                           "morvane-save-k1LLed",        ".Morvane-save-k1LLed"};
    for (const std::string& name : lookAlikes)
        std::ofstream(directory.file(name)) << "the user's own";
    std::ofstream(directory.file(".morvane-save-k1LLed")) << "half a score";

    saveWholeFile(path, "new");

    std::set<std::string> expected = lookAlikes;
    expected.insert("song.osc");
    EXPECT_EQ(directoryEntries(directory.path()), expected);
    for (const std::string& name : lookAlikes)
        EXPECT_EQ(wholeFileText(directory.file(name)), "the user's own") << name;
}

} // namespace
} // namespace morvane::framework
