#include "automation/dispatch_driver.h"
#include "automation/local_server_socket.h"
#include "automation/object_creation.h"
#include "automation/registry.h"
#include "automation/server_registration.h"
#include "child_process.h"
#include "framework/tests/scoped_environment.h"
#include "framework/tests/temporary_directory.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>

using namespace morvane;
using namespace morvane::automation;
namespace fs = std::filesystem;

namespace {

constexpr Guid TestClassId = Guid::fromText("{6D0A3E21-5B7C-4F7E-9B1A-2C3D4E5F6A7B}");
constexpr const char* TestProgId = "MORVANE.LOCALTEST";

// Positions in the test server's member table.
enum Member : DispId
{
    Pid = 1,
    LiveObjects,
    Echo,
    Twice,
    Swap,
    Append,
    CurrentDirectory,
    Environment,
    Fail,
    Value,
    Pause,
    AbandonedPauses,
};

// Waits for something another process does; gives up after a generous while.
bool eventually(const std::function<bool()>& condition)
{
    for (int attempt = 0; attempt < 2000; ++attempt) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

std::int32_t int32Of(const Variant& value)
{
    std::int32_t number = 0;
    value.toInt32(number);
    return number;
}

void writeAll(int descriptor, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t written = ::write(descriptor, text.data(), text.size());
        if (written <= 0)
            return;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

std::string readWholeFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A process that is gone, or that has ended and waits to be reaped.
bool processEnded(pid_t process)
{
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    std::string pid, name, state;
    return !(stat >> pid >> name >> state) || state == "Z";
}

// The identities of what a process holds open.
std::set<ino_t> openFiles(pid_t process)
{
    std::set<ino_t> files;
    std::error_code error;
    for (const auto& entry :
         fs::directory_iterator("/proc/" + std::to_string(process) + "/fd", error)) {
        struct stat status
        {
        };
        if (::stat(entry.path().c_str(), &status) == 0)
            files.insert(status.st_ino);
    }
    return files;
}

ino_t fileOf(int descriptor)
{
    struct stat status
    {
    };
    ::fstat(descriptor, &status);
    return status.st_ino;
}

// Each test has its own registry and socket directory, and the test
// server registered as the program that serves its class.
class LocalServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directory(m_home.path() / "run");
        fs::permissions(m_home.path() / "run", fs::perms::owner_all);
        registerLocalServerClass(Registry(), TestProgId, TestClassId, LOCAL_TEST_SERVER);
    }
    void TearDown() override
    {
        EXPECT_TRUE(eventually([&] { return !serverRunning(); }));
    }

    DispatchDriver create()
    {
        Ref<Dispatch> object;
        EXPECT_EQ(createObject(TestProgId, object), hresult::Ok);
        return DispatchDriver(std::move(object));
    }

    std::string socketDirectory() const { return (m_home.path() / "run" / "morvane").string(); }
    fs::path serverLog() const
    {
        return m_home.path() / "state" / "morvane" / "morvane-local-test-server.log";
    }

    // The script host reading its script from standard input, its output
    // and errors on one pipe, as in "morvane-script - 2>&1 | cat".
    test_support::StartedProgram startScript()
    {
        return test_support::startProgram({MORVANE_BIN_DIR "/morvane-script", "-"},
                                          m_home.path().string(), true);
    }

    // The server holds its class's lock for as long as it runs.
    bool serverRunning() const
    {
        const int lock =
            ::open(local_server::lockPath(socketDirectory(), TestClassId).c_str(), O_RDWR);
        if (lock < 0)
            return false;
        const bool held = ::flock(lock, LOCK_EX | LOCK_NB) != 0;
        ::close(lock);
        return held;
    }

    framework::test_support::TemporaryDirectory m_home;
    framework::test_support::ScopedEnvironment m_runtime{"XDG_RUNTIME_DIR",
                                                         (m_home.path() / "run").string()};
    framework::test_support::ScopedEnvironment m_registry{"MORVANE_REGISTRY",
                                                          m_home.file("registry")};
    framework::test_support::ScopedEnvironment m_state{"XDG_STATE_HOME",
                                                       (m_home.path() / "state").string()};
};

} // namespace

TEST_F(LocalServerTest, CallsReachTheServerProcessAndByReferenceValuesComeBack)
{
    DispatchDriver object = create();
    ASSERT_TRUE(object);
    EXPECT_NE(int32Of(object.get(Pid)), ::getpid());
    EXPECT_EQ(object.call(Echo, {"text\xE9 with bytes"}), Variant("text\xE9 with bytes"));
    EXPECT_EQ(object.call(Twice, {1.25}), Variant(2.5));
    object.put(Value, std::int32_t{17});
    EXPECT_EQ(object.get(Value), Variant(std::int32_t{17}));

    std::int32_t a = 1;
    std::int32_t b = 2;
    object.call(Swap, {Variant::reference(&a), Variant::reference(&b)});
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    std::string text = "by";
    object.call(Append, {Variant::reference(&text), " reference"});
    EXPECT_EQ(text, "by reference");

    try {
        object.call(Fail, {});
        ADD_FAILURE() << "the failure did not travel back";
    } catch (const DispatchException& failure) {
        EXPECT_EQ(failure.code(), 1234);
        EXPECT_EQ(failure.description(), "Failed on purpose.");
    }
    EXPECT_THROW(object.call(Echo, {}), DispatchException);

    DispId id = 0;
    EXPECT_EQ(object.dispatch()->idOfName("echo", &id), hresult::Ok);
    EXPECT_EQ(id, Echo);
    EXPECT_EQ(object.dispatch()->idOfName("Nothing", &id), hresult::UnknownName);
    MemberInfo info;
    ASSERT_EQ(object.dispatch()->memberInfo(Swap, &info), hresult::Ok);
    EXPECT_EQ(info.name, "Swap");
    ASSERT_EQ(info.parameters.size(), 2u);
    EXPECT_TRUE(info.parameters[0].byReference);
    EXPECT_EQ(info.parameters[0].type, VarType::I4);
}

// One server serves every client; each client's calls run in that client's
// current directory; the server has the environment of the client that
// started it. The second client is the script host, whose by-reference
// conversion needs the member information.
TEST_F(LocalServerTest, OneServerServesEveryClientEachInItsOwnDirectory)
{
    const framework::test_support::ScopedEnvironment mark("MORVANE_LOCALTEST_MARK", "marked");
    fs::create_directory(m_home.path() / "first");
    fs::create_directory(m_home.path() / "second");
    const fs::path previous = fs::current_path();
    fs::current_path(m_home.path() / "first");
    DispatchDriver first = create();
    fs::current_path(previous);
    ASSERT_TRUE(first);
    EXPECT_EQ(first.call(CurrentDirectory, {}),
              Variant(fs::canonical(m_home.path() / "first").string()));
    EXPECT_EQ(first.call(Environment, {"MORVANE_LOCALTEST_MARK"}), Variant("marked"));

    const std::string script = m_home.file("second/client.vbs");
    std::ofstream(script) << "Set o = CreateObject(\"MORVANE.LOCALTEST\")\n"
                             "Echo o.Pid\n"
                             "Echo o.CurrentDirectory\n"
                             "Echo o.LiveObjects\n"
                             "a = 1\n"
                             "b = 2\n"
                             "o.Swap a, b\n"
                             "Echo a, b\n"
                             "Set o = Nothing\n";
    const auto run = test_support::runProgram({MORVANE_BIN_DIR "/morvane-script", script},
                                              (m_home.path() / "second").string());
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output, std::to_string(int32Of(first.get(Pid))) + "\n" +
                              fs::canonical(m_home.path() / "second").string() + "\n2\n2 1\n");

    EXPECT_TRUE(eventually([&] { return int32Of(first.get(LiveObjects)) == 1; }));
    EXPECT_EQ(first.call(CurrentDirectory, {}),
              Variant(fs::canonical(m_home.path() / "first").string()));
}

TEST_F(LocalServerTest, TheLastReleaseEndsTheServer)
{
    DispatchDriver first = create();
    DispatchDriver second = create();
    EXPECT_EQ(int32Of(second.get(LiveObjects)), 2);
    EXPECT_TRUE(serverRunning());
    first.release();
    EXPECT_TRUE(eventually([&] { return int32Of(second.get(LiveObjects)) == 1; }));
    EXPECT_TRUE(serverRunning());
    second.release();
    EXPECT_TRUE(eventually([&] { return !serverRunning(); }));
    EXPECT_FALSE(fs::exists(local_server::socketPath(socketDirectory(), TestClassId)));

    // The next client starts a new server.
    DispatchDriver third = create();
    EXPECT_EQ(third.call(Echo, {"again"}), Variant("again"));
}

TEST_F(LocalServerTest, AKilledClientReleasesWhatItHeld)
{
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        Ref<Dispatch> object;
        const char answer = createObject(TestProgId, object) == hresult::Ok ? 'y' : 'n';
        [[maybe_unused]] const ssize_t written = ::write(ready[1], &answer, 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char answer = 0;
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(answer, 'y');

    DispatchDriver survivor = create();
    EXPECT_EQ(int32Of(survivor.get(LiveObjects)), 2);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_TRUE(eventually([&] { return int32Of(survivor.get(LiveObjects)) == 1; }));
}

TEST_F(LocalServerTest, AClientThatBreaksTheProtocolIsDroppedAndOthersGoOn)
{
    DispatchDriver object = create();
    const int raw =
        local_server::connectTo(local_server::socketPath(socketDirectory(), TestClassId));
    ASSERT_GE(raw, 0);
    const std::string hostile("\xFF\xFF\xFF\xFF", 4);
    ASSERT_TRUE(local_server::sendAll(raw, hostile));
    char buffer[16];
    EXPECT_EQ(::read(raw, buffer, sizeof buffer), 0);
    ::close(raw);
    EXPECT_EQ(object.call(Echo, {"still here"}), Variant("still here"));
}

TEST_F(LocalServerTest, AServerProgramThatCannotStartFailsTheCreation)
{
    registerLocalServerClass(Registry(), TestProgId, TestClassId, m_home.file("no-such-server"));
    Ref<Dispatch> object;
    EXPECT_EQ(createObject(TestProgId, object), hresult::ServerExecutionFailed);
    EXPECT_FALSE(object);
}

// The script starts the server; the server outlives it, kept by another
// client, yet the script's output ends with the script: the server holds
// none of the script's descriptors. It reads /dev/null, writes its log, and
// runs in a session of its own.
TEST_F(LocalServerTest, AServerStartedForAClientHoldsNoneOfItsDescriptors)
{
    test_support::StartedProgram script = startScript();
    writeAll(script.input, "Set o = CreateObject(\"MORVANE.LOCALTEST\")\nEcho o.Pid\n");
    const std::optional<std::string> pidLine = test_support::readLine(script);
    ASSERT_TRUE(pidLine);
    const pid_t server = std::stoi(*pidLine);
    DispatchDriver keeper = create();
    ASSERT_EQ(int32Of(keeper.get(Pid)), server);

    const std::set<ino_t> held = openFiles(server);
    EXPECT_FALSE(held.contains(fileOf(script.input)));
    EXPECT_FALSE(held.contains(fileOf(script.output)));
    const fs::path descriptors = "/proc/" + std::to_string(server) + "/fd";
    EXPECT_EQ(fs::read_symlink(descriptors / "0"), "/dev/null");
    EXPECT_EQ(fs::read_symlink(descriptors / "1"), fs::canonical(serverLog()));
    EXPECT_EQ(fs::read_symlink(descriptors / "2"), fs::canonical(serverLog()));
    EXPECT_NE(::getsid(server), ::getsid(0));

    writeAll(script.input, "Echo \"done\"\n");
    const test_support::ProgramRun run = test_support::finishProgram(script);
    EXPECT_EQ(run.exitStatus, 0) << "the output did not end with the script";
    EXPECT_EQ(run.output, "done\n");
    EXPECT_FALSE(processEnded(server));
}

// The client of a long call is killed: the call is abandoned, what the
// client held is released, and the server goes on with its other clients.
// A client that stays is served to the end of its call, however long.
TEST_F(LocalServerTest, ACallWhoseClientHasGoneIsAbandoned)
{
    DispatchDriver stays = create();
    // Asked before the script starts its long call, which the server would
    // finish before it answered.
    const std::int32_t server = int32Of(stays.get(Pid));
    test_support::StartedProgram script = startScript();
    writeAll(script.input, "Set o = CreateObject(\"MORVANE.LOCALTEST\")\n"
                           "Echo o.Pid\n"
                           "Echo o.Pause(120000)\n");
    ASSERT_EQ(test_support::readLine(script), std::to_string(server));
    // The server logs the start of a pause.
    ASSERT_TRUE(eventually(
        [&] { return readWholeFile(serverLog()).find("pausing") != std::string::npos; }));
    ::kill(script.pid, SIGKILL);
    test_support::finishProgram(script);

    EXPECT_EQ(int32Of(stays.get(AbandonedPauses)), 1);
    EXPECT_EQ(int32Of(stays.get(LiveObjects)), 1);
    EXPECT_EQ(stays.call(Pause, {std::int32_t{50}}), Variant(true));
    EXPECT_EQ(int32Of(stays.get(AbandonedPauses)), 1);
}

// SIGTERM, SIGINT and SIGHUP end the server in good order, also in the
// middle of a call: no socket, lock or socket directory is left behind.
TEST_F(LocalServerTest, TerminationSignalsEndTheServerAndRemoveItsFiles)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        DispatchDriver object = create();
        const pid_t server = int32Of(object.get(Pid));
        ASSERT_EQ(::kill(server, signal), 0);
        EXPECT_TRUE(eventually([&] { return processEnded(server); })) << signal;
        EXPECT_FALSE(fs::exists(socketDirectory())) << signal;
        EXPECT_THROW(object.call(Echo, {"gone"}), DispatchException) << signal;
    }

    test_support::StartedProgram script = startScript();
    writeAll(script.input, "Set o = CreateObject(\"MORVANE.LOCALTEST\")\n"
                           "Echo o.Pid\n"
                           "Echo o.Pause(120000)\n"
                           "Echo \"after\"\n");
    const std::optional<std::string> pidLine = test_support::readLine(script);
    ASSERT_TRUE(pidLine);
    const pid_t server = std::stoi(*pidLine);
    ASSERT_TRUE(eventually(
        [&] { return readWholeFile(serverLog()).find("pausing") != std::string::npos; }));
    ASSERT_EQ(::kill(server, SIGTERM), 0);
    const test_support::ProgramRun run = test_support::finishProgram(script);
    EXPECT_EQ(run.exitStatus, 1) << "the script goes on after the failed call, and says it failed";
    EXPECT_TRUE(run.output.starts_with("error ")) << run.output;
    EXPECT_TRUE(run.output.ends_with("after\n")) << run.output;
    EXPECT_TRUE(eventually([&] { return processEnded(server); }));
    EXPECT_FALSE(fs::exists(socketDirectory()));
}

// A server killed outright leaves its socket; the next client starts a new
// server in its place instead of waiting on the dead one.
TEST_F(LocalServerTest, ASocketLeftByAKilledServerIsReplaced)
{
    const std::string socket = local_server::socketPath(socketDirectory(), TestClassId);
    pid_t killed = 0;
    {
        DispatchDriver object = create();
        killed = int32Of(object.get(Pid));
        ASSERT_EQ(::kill(killed, SIGKILL), 0);
        ASSERT_TRUE(eventually([&] { return processEnded(killed); }));
        ASSERT_TRUE(fs::is_socket(socket));
    }
    DispatchDriver next = create();
    ASSERT_TRUE(next);
    EXPECT_NE(int32Of(next.get(Pid)), killed);
    EXPECT_EQ(next.call(Echo, {"served"}), Variant("served"));
}
