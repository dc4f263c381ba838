#include "automation/automation_switches.h"
#include "automation/local_server_socket.h"
#include "automation/registry.h"
#include "automation/tests/child_process.h"
#include "brevok_startup.h"
#include "brevok_test_support.h"
#include "brevokic.h"
#include "framework/tests/scoped_environment.h"
#include "score.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

using namespace morvane;
using namespace morvane::brevok;
namespace fs = std::filesystem;

namespace {

const std::string BrevokProgram = MORVANE_BIN_DIR "/Brevok";

// Waits for something another process does; gives up after a generous while.
bool eventually(const std::function<bool()>& condition)
{
    for (int attempt = 0; attempt < 3000; ++attempt) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

// No display for the server that the next client starts: a message that
// the server would show goes to its log, and the call goes on as after OK.
struct WithoutDisplay
{
    framework::test_support::ScopedEnvironment platform{"QT_QPA_PLATFORM", std::nullopt};
    framework::test_support::ScopedEnvironment display{"DISPLAY", std::nullopt};
    framework::test_support::ScopedEnvironment wayland{"WAYLAND_DISPLAY", std::nullopt};
};

// Clients reach Brevok as the program that serves "BREVOK.BREVOKIC", each
// test with its own registry and socket directory.
class BrevokServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directory(m_directory.path() / "run");
        fs::permissions(m_directory.path() / "run", fs::perms::owner_all);
        registerBrevok(BrevokProgram);
    }
    void TearDown() override
    {
        EXPECT_TRUE(eventually([&] { return !serverRunning(); }));
    }

    std::string socketDirectory() const { return m_directory.file("run/morvane"); }

    bool serverRunning() const
    {
        const std::string lock =
            automation::local_server::lockPath(socketDirectory(), CBrevokic::ClassId);
        const int descriptor = ::open(lock.c_str(), O_RDWR);
        if (descriptor < 0)
            return false;
        const bool held = ::flock(descriptor, LOCK_EX | LOCK_NB) != 0;
        ::close(descriptor);
        return held;
    }

    automation::test_support::ProgramRun runScript(const std::string& script)
    {
        std::ofstream(m_directory.file("client.vbs")) << script;
        return automation::test_support::runProgram(
            {MORVANE_BIN_DIR "/morvane-script", m_directory.file("client.vbs")},
            m_directory.path().string());
    }

    test_support::WorkingDirectory m_directory;
    framework::test_support::ScopedEnvironment m_runtime{"XDG_RUNTIME_DIR",
                                                         m_directory.file("run")};
    framework::test_support::ScopedEnvironment m_registry{"MORVANE_REGISTRY",
                                                          m_directory.file("registry")};
    framework::test_support::ScopedEnvironment m_state{"XDG_STATE_HOME", m_directory.file("state")};
};

} // namespace

TEST_F(BrevokServer, StartRegistersTheProgramAsTheClassServer)
{
    const automation::Registry registry;
    EXPECT_EQ(registry.value("BREVOK.BREVOKIC\\CLSID"), "{1462CB81-E978-11CF-917D-444553540000}");
    EXPECT_EQ(registry.value("CLSID\\{1462CB81-E978-11CF-917D-444553540000}\\LocalServer32"),
              BrevokProgram);
    EXPECT_EQ(registry.value("CLSID\\{1462CB81-E978-11CF-917D-444553540000}\\ProgID"),
              "BREVOK.BREVOKIC");
}

// The script host creates a document in a Brevok that the automation
// services start for it, and the document works in the script's directory.
TEST_F(BrevokServer, TheScriptHostComposesThroughBrevok)
{
    const auto run = runScript("Set b = CreateObject(\"BREVOK.BREVOKIC\")\n"
                               "b.Axiom = \"a\"\n"
                               "b.ReplacementRule(\"a\") = \"n +s1 a\"\n"
                               "b.IterationCount = 3\n"
                               "Echo b.Iterate\n"
                               "Echo b.ReplacementRule(\"a\"), b.ReplacementRule(\"z\")\n"
                               "Echo b.FileSaveAs(\"song.bvk\"), b.Filename\n"
                               "Set b = Nothing\n");
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output, "0\nn +s1 a z\n0 song.bvk\n");
    EXPECT_EQ(test_support::readFile("Target.tmp"), "n\r\n+s1\r\nn\r\n+s1\r\nn +s1 a\r\n");

    // The saved document holds the three notes of the iteration.
    const auto score = automation::Ref<palvero::CScore>::share(new palvero::CScore);
    const auto document = automation::Ref<CBrevokic>::share(
        new CBrevokic(automation::Ref<automation::Dispatch>::share(score.get())));
    ASSERT_EQ(document->fileOpen("song.bvk"), 0);
    EXPECT_EQ(document->axiom(), "a");
    EXPECT_EQ(score->data().notes.size(), 3u);
}

// One Brevok serves two clients of different umasks: the documents and work
// files that it creates for each have the permissions that the client's own
// new files would have, whoever started the server.
TEST_F(BrevokServer, FilesCreatedForEachClientFollowThatClientsUmask)
{
    using automation::test_support::readLine;
    fs::create_directory("shared");
    fs::create_directory("private");
    const auto composeAndSave = [](const std::string& name) {
        return "b.Axiom = \"n\"\n"
               "b.IterationCount = 1\n"
               "Echo b.Iterate, b.FileSaveAs(\"" +
               name + ".bvk\")\n";
    };
    const auto send = [](const automation::test_support::StartedProgram& client,
                         const std::string& lines) {
        return ::write(client.input, lines.data(), lines.size()) ==
               static_cast<ssize_t>(lines.size());
    };
    const auto underUmask = [](mode_t mask, const std::function<void()>& start) {
        const mode_t previous = ::umask(mask);
        start();
        ::umask(previous);
    };

    // The first client starts the server and keeps its document while the
    // second client's calls run.
    automation::test_support::StartedProgram first;
    underUmask(022, [&] {
        first = automation::test_support::startProgram({MORVANE_BIN_DIR "/morvane-script", "-"},
                                                       m_directory.file("shared"));
    });
    ASSERT_TRUE(
        send(first, "Set b = CreateObject(\"BREVOK.BREVOKIC\")\n" + composeAndSave("ours")));
    EXPECT_EQ(readLine(first), "0 0");

    std::ofstream(m_directory.file("private/client.vbs"))
        << "Set b = CreateObject(\"BREVOK.BREVOKIC\")\n" + composeAndSave("mine");
    automation::test_support::StartedProgram second;
    underUmask(077, [&] {
        second = automation::test_support::startProgram(
            {MORVANE_BIN_DIR "/morvane-script", "client.vbs"}, m_directory.file("private"));
    });
    EXPECT_EQ(automation::test_support::finishProgram(second).output, "0 0\n");

    ASSERT_TRUE(send(first, composeAndSave("again")));
    EXPECT_EQ(readLine(first), "0 0");
    EXPECT_EQ(automation::test_support::finishProgram(first).exitStatus, 0);

    const auto permissions = [](const std::string& path) {
        struct stat status
        {
        };
        return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : ~mode_t{0};
    };
    EXPECT_EQ(permissions("shared/ours.bvk"), 0644u);
    EXPECT_EQ(permissions("shared/again.bvk"), 0644u);
    EXPECT_EQ(permissions("shared/Target.tmp"), 0644u);
    EXPECT_EQ(permissions("private/mine.bvk"), 0600u);
    EXPECT_EQ(permissions("private/Target.tmp"), 0600u);
}

// Started with the Automation switch, Brevok shows no window and runs until
// the objects its clients created are released.
TEST_F(BrevokServer, StartedForAutomationItServesUntilTheLastObjectIsReleased)
{
    const pid_t brevok = ::fork();
    if (brevok == 0) {
        ::execl(BrevokProgram.c_str(), BrevokProgram.c_str(), "-Automation", nullptr);
        ::_exit(127);
    }
    const std::string socket =
        automation::local_server::socketPath(socketDirectory(), CBrevokic::ClassId);
    ASSERT_TRUE(eventually([&] {
        const int probe = automation::local_server::connectTo(socket);
        if (probe >= 0)
            ::close(probe);
        return probe >= 0;
    }));
    EXPECT_EQ(::waitpid(brevok, nullptr, WNOHANG), 0);

    const auto run = runScript("Set first = CreateObject(\"BREVOK.BREVOKIC\")\n"
                               "Set second = CreateObject(\"BREVOK.BREVOKIC\")\n"
                               "first.Axiom = \"one\"\n"
                               "Echo first.Axiom, second.Axiom\n"
                               "Set first = Nothing\n"
                               "Set second = Nothing\n");
    EXPECT_EQ(run.output, "one \n");

    int status = -1;
    const bool ended = eventually([&] { return ::waitpid(brevok, &status, WNOHANG) == brevok; });
    if (!ended) {
        ::kill(brevok, SIGKILL);
        ::waitpid(brevok, &status, 0);
    }
    EXPECT_TRUE(ended);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A client killed in the middle of a long Iterate: Brevok abandons the run,
// removes its work files, gives up the work directory and releases the
// client's document, and the next client's Iterate in the same directory
// runs at once.
TEST_F(BrevokServer, AClientKilledDuringIterateFreesTheServerForTheNext)
{
    std::ofstream(m_directory.file("long.vbs")) << "Set b = CreateObject(\"BREVOK.BREVOKIC\")\n"
                                                   "b.Axiom = \"a\"\n"
                                                   "b.ReplacementRule(\"a\") = \"a\"\n"
                                                   "b.IterationCount = 2000000000\n"
                                                   "Echo b.Iterate\n";
    automation::test_support::StartedProgram longRun = automation::test_support::startProgram(
        {MORVANE_BIN_DIR "/morvane-script", m_directory.file("long.vbs")},
        m_directory.path().string());
    // The generations are being rewritten.
    ASSERT_TRUE(eventually([] { return fs::exists("Source.tmp"); }));
    ::kill(longRun.pid, SIGKILL);
    automation::test_support::finishProgram(longRun);
    EXPECT_TRUE(eventually([] { return !fs::exists("Source.tmp") && !fs::exists("Target.tmp"); }));

    const auto run = runScript("Set b = CreateObject(\"BREVOK.BREVOKIC\")\n"
                               "b.Axiom = \"n\"\n"
                               "b.IterationCount = 1\n"
                               "Echo b.Iterate\n"
                               "Set b = Nothing\n");
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output, "0\n");
    EXPECT_EQ(test_support::readFile("Target.tmp"), "n\r\n");
}

// A client killed in the middle of a long FileOpen: Brevok abandons the read
// and serves the next client at once. The document is a named pipe that the
// test holds open and feeds one byte, so that the read waits for more until
// it is abandoned.
TEST_F(BrevokServer, AClientKilledDuringFileOpenFreesTheServerForTheNext)
{
    ASSERT_EQ(::mkfifo("slow.bvk", 0600), 0);
    const int feeder = ::open("slow.bvk", O_RDWR | O_CLOEXEC);
    ASSERT_GE(feeder, 0);
    ASSERT_EQ(::write(feeder, "", 1), 1);
    std::ofstream(m_directory.file("open.vbs")) << "Set b = CreateObject(\"BREVOK.BREVOKIC\")\n"
                                                   "Echo b.FileOpen(\"slow.bvk\")\n";
    automation::test_support::StartedProgram longRun = automation::test_support::startProgram(
        {MORVANE_BIN_DIR "/morvane-script", m_directory.file("open.vbs")},
        m_directory.path().string());
    // The server has taken the byte and waits for the rest of the document.
    ASSERT_TRUE(eventually([feeder] {
        int unread = -1;
        return ::ioctl(feeder, FIONREAD, &unread) == 0 && unread == 0;
    }));
    ::kill(longRun.pid, SIGKILL);
    automation::test_support::finishProgram(longRun);

    const auto run = runScript("Set b = CreateObject(\"BREVOK.BREVOKIC\")\n"
                               "b.Axiom = \"n\"\n"
                               "Echo b.Axiom\n"
                               "Set b = Nothing\n");
    ::close(feeder);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output, "n\n");
}

// A document that cannot be read fails the client's call with the file's own
// message.
TEST_F(BrevokServer, ADocumentThatCannotBeReadIsNamedToTheClient)
{
    std::ofstream("empty.bvk").close();
    test_support::writeFile("cut.bvk", test_support::bytes("01 00  01 00  01 61"));
    const auto run = runScript("Set b = CreateObject(\"BREVOK.BREVOKIC\")\n"
                               "Echo b.FileOpen(\"empty.bvk\")\n"
                               "Echo b.FileOpen(\"cut.bvk\")\n"
                               "Set b = Nothing\n");
    EXPECT_EQ(run.output, "error 61704: An attempt was made to access empty.bvk past its end.\n"
                          "error 61704: An attempt was made to access cut.bvk past its end.\n");
}

// A FileSaveAs that fails answers as before, the cause of a file that cannot
// be created or a failed call for a write that fails, and leaves Filename as
// it was: the next FileSave writes the document there.
TEST_F(BrevokServer, AFailedFileSaveAsLeavesFilenameAsItWas)
{
    const WithoutDisplay withoutDisplay;
    const auto run = runScript("Set b = CreateObject(\"BREVOK.BREVOKIC\")\n"
                               "b.Axiom = \"n\"\n"
                               "Echo b.FileSaveAs(\"song.bvk\"), b.Filename\n"
                               "b.Axiom = \"changed\"\n"
                               "Echo b.FileSaveAs(\"no such folder/new.bvk\"), b.Filename\n"
                               "Echo b.FileSaveAs(\"/dev/full\")\n"
                               "Echo b.Filename\n"
                               "Echo b.FileSave, b.Filename\n"
                               "Set b = Nothing\n");
    EXPECT_EQ(run.output, "0 song.bvk\n"
                          "2 song.bvk\n"
                          "error 61704: Disk full while accessing /dev/full.\n"
                          "song.bvk\n"
                          "0 song.bvk\n");

    const auto score = automation::Ref<palvero::CScore>::share(new palvero::CScore);
    const auto document = automation::Ref<CBrevokic>::share(
        new CBrevokic(automation::Ref<automation::Dispatch>::share(score.get())));
    ASSERT_EQ(document->fileOpen("song.bvk"), 0);
    EXPECT_EQ(document->axiom(), "changed");
    EXPECT_EQ(score->filename(), "song.bvk");
}

// Without a display, a message the server would show goes to its log, and
// the call goes on as after OK.
TEST_F(BrevokServer, MessagesGoToTheServersLogWhenNoDisplayCanBeOpened)
{
    const WithoutDisplay withoutDisplay;
    const auto run = runScript("Set b = CreateObject(\"BREVOK.BREVOKIC\")\n"
                               "Echo b.FileOpen(\"missing.bvk\")\n"
                               "Echo b.IterationCount\n"
                               "Set b = Nothing\n");
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output, "2\n0\n");
    const std::string log = test_support::readFile(m_directory.file("state/morvane/Brevok.log"));
    const std::size_t message = log.find("Brevok: ");
    ASSERT_NE(message, std::string::npos) << log;
    EXPECT_NE(log.find("missing.bvk", message), std::string::npos) << log;
}

TEST(BrevokCommandLine, AutomationSwitchesAreFoundAnywhere)
{
    const struct
    {
        std::vector<std::string> arguments;
        bool forAutomation;
    } cases[] = {
        {{}, false},
        {{"-Embedding"}, true},
        {{"/Automation"}, true},
        {{"song.bvk", "x-Embeddingy"}, true},
        {{"-embedding"}, false},
        {{"Embedding"}, false},
    };
    for (const auto& [arguments, forAutomation] : cases)
        EXPECT_EQ(automation::startedForAutomation(arguments), forAutomation)
            << ::testing::PrintToString(arguments);
}
