/*
 * Tests three things: detecting notes in a score, working out which sound file a Csound command
 * line writes, and starting renders under a claim on the sound file. CsoundRenderTest runs each
 * test in a temporary directory with LaunchingUiServices installed, so message boxes and
 * startCsound calls are recorded while renders really launch. DISPLAY and WAYLAND_DISPLAY are
 * unset for the whole test. MORVANE_CSOUND points at small shell scripts in place of Csound: one
 * logs its arguments, another writes its process number and sleeps so its render stays busy until
 * killed. A render is claimed with claimRender and then started with startCsoundRender, and
 * RenderLock::take(...).busy() tells whether the sound file is still held.
 */
#include "file_bytes.h"
#include "framework/csound_render.h"
#include "framework/csound_sound_file.h"
#include "framework/process_start.h"
#include "framework/program_names.h"
#include "framework/render_lock.h"
#include "framework/score_notes.h"
#include "framework/ui_services.h"
#include "scoped_environment.h"
#include "temporary_directory.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace morvane::framework {
namespace {

using test_support::readBytes;
using test_support::ScopedEnvironment;
using test_support::TemporaryDirectory;
using test_support::writeBytes;
namespace fs = std::filesystem;

// Generous because the launched programs run on their own schedule; waitFor polls every 20 ms
// until this limit.
constexpr auto WaitLimit = std::chrono::seconds(60);

void writeProgram(const std::string& path, std::string_view script)
{
    writeBytes(path, script);
    // Replaces all permission bits with read, write and execute for the owner only, so the script
    // can be run as a program.
    fs::permissions(path, fs::perms::owner_all);
}

template <class Condition> bool waitFor(Condition condition)
{
    // Returns true as soon as the condition holds, and false only once a check after the deadline
    // still finds it false.
    const auto deadline = std::chrono::steady_clock::now() + WaitLimit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

bool renderRunsOn(const std::string& soundFile)
{
    // The taken lock is a temporary, dropped at the end of the expression; only its busy state is
    // kept.
    return RenderLock::take(soundFile).busy();
}

// Claims the render's sound file and starts it at once.
CsoundRenderStart startRender(const CsoundRender& render)
{
    return startCsoundRender(render, claimRender(render));
}

// Records every call, and really starts the renders it is asked to start.
class LaunchingUiServices : public RecordingUiServices
{
public:
    std::int32_t startCsound(const CsoundRender& render, int lockDescriptor) override
    {
        // Records the call first, then really launches, so the start result is launchCsound's.
        RecordingUiServices::startCsound(render, lockDescriptor);
        return launchCsound(render, lockDescriptor);
    }
};

class CsoundRenderTest : public ::testing::Test
{
protected:
    std::string file(std::string_view name) const { return m_directory.file(name); }

    CsoundRender renderOf(std::string_view scoreText, const std::string& soundFile)
    {
        const std::string score = file("piece.sco");
        writeBytes(score, scoreText);
        // Mirrors a Csound command line: WAV output (-W), the sound file after -o, then orchestra
        // and score.
        return {.arguments = {"Csound", "-W", "-o", soundFile, file("piece.orc"), score},
                .scoreFile = score,
                .soundFile = soundFile,
                .messageCaption = "Caption"};
    }

    // Csound stands in for a program that writes its process number to the
    // file named by the result and then runs until it is killed.
    std::string useSlowCsound()
    {
        const std::string program = file("slow csound");
        const std::string pidFile = file("csound.pid");
        // The number goes to a .tmp file and is renamed into place, so a poller never reads a
        // half-written file. exec keeps the shell's number for sleep, so killing that number ends
        // the process holding the file.
        writeProgram(program, "#!/bin/sh\necho $$ > '" + pidFile + ".tmp'\nmv '" + pidFile +
                                  ".tmp' '" + pidFile + "'\nexec sleep 120\n");
        // Optional, so only tests that call this helper override MORVANE_CSOUND; the old value
        // returns when the fixture is destroyed.
        m_csound.emplace("MORVANE_CSOUND", program);
        return pidFile;
    }

    TemporaryDirectory m_directory;
    std::optional<ScopedEnvironment> m_csound;
    LaunchingUiServices m_ui;
    // Declared after m_ui because it refers to it; members are destroyed in reverse order, so the
    // services are uninstalled before m_ui goes.
    ScopedUiServices m_installed{m_ui};
    // Renders here run where nobody sees a window.
    ScopedEnvironment m_display{"DISPLAY", std::nullopt};
    ScopedEnvironment m_waylandDisplay{"WAYLAND_DISPLAY", std::nullopt};
};

TEST(ScoreNotes, OnlyALineThatBeginsWithIHoldsANote)
{
    const TemporaryDirectory directory;
    const struct
    {
        std::string_view text;
        bool notes;
    } cases[] = {
        {"", false},
        {"\r\n", false},
        {"; i1 0 1\r\n", false},
        {"s\r\n", false},
        {"f1 0 4096 10 1\r\nt 0 60\r\ne\r\n", false},
        {"I1 0 1\r\n", false},
        {"f1 0 4096 10 1\r\ni1 0 1\r\n", true},
        {" \t i 1 0 1", true},
        {"f1 0 16 10 1\r\n\r\n  i1 0 1\r\n", true},
    };
    for (const auto& c : cases) {
        // The same path is rewritten for each case, and writeBytes truncates, so no case sees the
        // text of the one before it.
        const std::string path = directory.file("score.sco");
        writeBytes(path, c.text);
        EXPECT_EQ(scoreFileHasNotes(path), c.notes) << c.text;
    }
    // What cannot be read is left to Csound to report.
    EXPECT_TRUE(scoreFileHasNotes(directory.file("missing.sco")));
    // A directory is unreadable as a score and is treated like a missing file.
    EXPECT_TRUE(scoreFileHasNotes(directory.path().string()));
}

// What Csound 6.18 writes, as measured: the -o name wherever it stands,
// else "test" with the extension of the last format letter; relative names
// in $SFDIR when that is set.
TEST(CsoundSoundFile, IsTheFileCsoundWrites)
{
    const struct
    {
        std::vector<std::string> arguments;
        std::string named;
        std::optional<std::string> soundDirectory;
        std::string file;
    } cases[] = {
        {{"Csound", "-r", "44100", "-k", "4410", "-Ws", "duet.orc", "duet.sco"},
         "",
         {},
         "test.wav"},
        {{"Csound", "duet.orc", "duet.sco"}, "", {}, "test.wav"},
        {{"Csound", "-As", "duet.orc", "duet.sco"}, "", {}, "test.aif"},
        {{"Csound", "-Wh", "duet.orc", "duet.sco"}, "", {}, "test"},
        {{"Csound", "-hW", "duet.orc", "duet.sco"}, "", {}, "test.wav"},
        {{"Csound", "-W", "-A", "duet.orc", "duet.sco"}, "", {}, "test.aif"},
        // A value is no group of letters: "-o" takes "-Ahead.aif" whole.
        {{"Csound", "-W", "-o", "-Ahead.aif", "a.orc", "a.sco"}, "", {}, "-Ahead.aif"},
        {{"CSound", "-WHRo", "fern.wav", "fern.orc", "fern.sco"}, "", {}, "fern.wav"},
        {{"Csound", "-Wofern.wav", "fern.orc", "fern.sco"}, "", {}, "fern.wav"},
        {{"Csound", "-W", "--output=out.wav", "a.orc", "a.sco"}, "", {}, "out.wav"},
        {{"Csound", "-r", "-A", "-W", "a.orc", "a.sco"}, "", {}, "test.wav"},
        {{"Csound", "-W", "-o", "a b.wav", "a.orc", "a.sco"}, "a b.wav", {}, "a b.wav"},
        {{"Csound", "-W", "a.orc", "a.sco"}, "", "/sounds", "/sounds/test.wav"},
        {{"Csound", "-Wo", "./a.wav", "a.orc", "a.sco"}, "./a.wav", "/sounds/", "/sounds/./a.wav"},
        {{"Csound", "-Wo", "/tmp/a.wav", "a.orc", "a.sco"}, "/tmp/a.wav", "/sounds", "/tmp/a.wav"},
        {{"Csound", "-W", "a.orc", "a.sco"}, "", "", "test.wav"},
        {{}, "", {}, "test.wav"},
    };
    for (const auto& c : cases) {
        // A nullopt case unsets SFDIR; each iteration restores the variable when it ends.
        const ScopedEnvironment soundDirectory("SFDIR", c.soundDirectory);
        std::string shown;
        // Built only to show the command line when an expectation fails.
        for (const std::string& argument : c.arguments)
            shown += argument + " ";
        EXPECT_EQ(csoundSoundFile(c.arguments, c.named), c.file) << shown;
    }
}

TEST_F(CsoundRenderTest, ACsoundThatCannotBeStartedIsNamedInAMessage)
{
    const std::string notAProgram = file("csound");
    writeBytes(notAProgram, "not a program");
    // Covers a missing directory, a missing file, no csound on PATH, and a file whose content is
    // not a program. starts_with is checked only against each cause's prefix.
    const struct
    {
        std::optional<std::string> chosen;
        std::int32_t result;
        std::string cause;
    } cases[] = {
        {"/nonexistent/csound", StartPathNotFound,
         "The directory of this program does not exist:\n/nonexistent/csound (named by "
         "MORVANE_CSOUND)\n"},
        {file("missing/csound"), StartPathNotFound,
         "The directory of this program does not exist:\n" + file("missing/csound")},
        {file("no-csound"), StartFileNotFound,
         "This program does not exist:\n" + file("no-csound") + " (named by MORVANE_CSOUND)\n"},
        {std::nullopt, StartFileNotFound,
         "No program csound was found on the search path (PATH).\n"},
        {notAProgram, StartBadFormat, "This program cannot be run:\n" + notAProgram},
    };
    // The search path holds no csound.
    const ScopedEnvironment path("PATH", m_directory.path().string() + "/bin");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen.value_or("csound"));
        const ScopedEnvironment csound("MORVANE_CSOUND", c.chosen);
        // Cleared so each case is checked against only its own message box.
        m_ui.clearCalls();
        const CsoundRenderStart start = startRender(renderOf("i1 0 1\r\n", file("piece.wav")));
        EXPECT_EQ(start.result, c.result);
        EXPECT_TRUE(start.reported);
        const auto messages = m_ui.callsOf(UiCallKind::MessageBox);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].caption, "Caption");
        EXPECT_TRUE(messages[0].text.starts_with("Csound could not be started.\n" + c.cause))
            << messages[0].text;
        EXPECT_TRUE(
            messages[0].text.ends_with("\nDebian's package csound provides the program csound."))
            << messages[0].text;
        // A start that failed leaves the sound file unclaimed.
        EXPECT_FALSE(renderRunsOn(file("piece.wav")));
    }
}

TEST_F(CsoundRenderTest, AScoreWithoutNotesStartsNothingAndATwoNoteScoreStartsCsound)
{
    const std::string program = file("fake csound");
    const std::string log = file("csound.log");
    writeProgram(program, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + log + ".tmp'\nmv '" + log +
                              ".tmp' '" + log + "'\n");
    const ScopedEnvironment csound("MORVANE_CSOUND", program);

    // A score holding only a blank line has no notes: the user is told, the score file is named,
    // and nothing is launched.
    const CsoundRenderStart empty = startRender(renderOf("\r\n", file("piece.wav")));
    // These tests read a result under 32 as not started and one over 32 as started.
    EXPECT_LT(empty.result, 32);
    EXPECT_TRUE(empty.reported);
    const auto messages = m_ui.callsOf(UiCallKind::MessageBox);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].text.find(file("piece.sco")), std::string::npos) << messages[0].text;
    EXPECT_EQ(messages[0].caption, "Caption");
    EXPECT_TRUE(m_ui.callsOf(UiCallKind::StartCsound).empty());

    const CsoundRender notes = renderOf("i1 0 1\r\ni1 1 1\r\n", file("piece.wav"));
    const CsoundRenderStart started = startRender(notes);
    EXPECT_GT(started.result, 32);
    EXPECT_FALSE(started.reported);
    // The script runs on its own, so the log is awaited; the rename in the script makes its
    // appearance mean it is complete.
    ASSERT_TRUE(waitFor([&] { return fs::exists(log); }));
    // printf puts each argument on its own line, and the program name "Csound" is not among "$@",
    // so the log begins with -W.
    EXPECT_EQ(readBytes(log), "-W\n-o\n" + file("piece.wav") + "\n" + file("piece.orc") + "\n" +
                                  file("piece.sco") + "\n");
    // No render ran for the empty score: the one log is the second render's.
    EXPECT_EQ(m_ui.callsOf(UiCallKind::MessageBox).size(), 1u);
}

TEST_F(CsoundRenderTest, ASecondRenderOfASoundFileStillWrittenIsRefusedUntilTheFirstEnds)
{
    const std::string pidFile = useSlowCsound();
    const std::string sound = file("piece.wav");
    const CsoundRender render = renderOf("i1 0 1\r\n", sound);

    ASSERT_GT(startRender(render).result, 32);
    ASSERT_TRUE(waitFor([&] { return fs::exists(pidFile); }));
    // This is the number of the sleeping process that still holds the sound file.
    const pid_t first = static_cast<pid_t>(std::stol(readBytes(pidFile)));
    // Removed so the wait after the second start sees only the new process number.
    fs::remove(pidFile);

    // The same file by another name is the same file; the refused render
    // calls the running render's window forward.
    const int window = listenForRenderCalls(sound);
    ASSERT_GE(window, 0);
    // A second listener for the same file is refused.
    EXPECT_EQ(listenForRenderCalls(sound), -1) << "one window listens for a file";
    CsoundRender again = render;
    // "/./" changes the text but not the file, and the claim still finds it taken.
    again.soundFile = m_directory.path().string() + "/./piece.wav";
    const CsoundRenderStart refused = startRender(again);
    EXPECT_LT(refused.result, 32);
    EXPECT_TRUE(refused.reported);
    // A pending connection on the listening socket shows the refused render called the first
    // render's window.
    const int call = ::accept4(window, nullptr, nullptr, SOCK_CLOEXEC);
    EXPECT_GE(call, 0) << "the window was not called";
    ::close(call);
    ::close(window);
    const auto messages = m_ui.callsOf(UiCallKind::MessageBox);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].text.find("still being written"), std::string::npos) << messages[0].text;
    // Only the first render ever reached startCsound.
    EXPECT_EQ(m_ui.callsOf(UiCallKind::StartCsound).size(), 1u);

    // Killed, the first render lets go of the file.
    ::kill(first, SIGKILL);
    // Awaited because the lock turns free only after the killed process has exited.
    ASSERT_TRUE(waitFor([&] { return !renderRunsOn(sound); }));
    ASSERT_GT(startRender(render).result, 32);
    ASSERT_TRUE(waitFor([&] { return fs::exists(pidFile); }));
    ::kill(static_cast<pid_t>(std::stol(readBytes(pidFile))), SIGKILL);
}

// A render claims its sound file before it writes its input files and
// keeps it until Csound starts: a second render is refused meanwhile, once,
// and starting a refused claim starts nothing and tells nothing more.
TEST_F(CsoundRenderTest, AClaimHoldsTheSoundFileFromBeforeTheFilesAreWrittenUntilCsoundStarts)
{
    const std::string pidFile = useSlowCsound();
    const std::string sound = file("piece.wav");
    const CsoundRender render = renderOf("i1 0 1\r\n", sound);

    RenderClaim first = claimRender(render);
    EXPECT_FALSE(first.refused());
    // A successful claim shows nothing to the user.
    EXPECT_TRUE(m_ui.calls().empty());
    RenderClaim second = claimRender(render);
    EXPECT_TRUE(second.refused());
    const auto messages = m_ui.callsOf(UiCallKind::MessageBox);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].text.find("still being written"), std::string::npos) << messages[0].text;

    const CsoundRenderStart refused = startCsoundRender(render, std::move(second));
    // A refused claim yields StartBadFormat and reports nothing beyond the message given at claim
    // time.
    EXPECT_EQ(refused.result, StartBadFormat);
    EXPECT_TRUE(refused.reported);
    EXPECT_EQ(m_ui.callsOf(UiCallKind::MessageBox).size(), 1u);
    EXPECT_TRUE(m_ui.callsOf(UiCallKind::StartCsound).empty());

    // Csound keeps the file once started; the claim itself has ended.
    ASSERT_GT(startCsoundRender(render, std::move(first)).result, 32);
    ASSERT_TRUE(waitFor([&] { return fs::exists(pidFile); }));
    // The claim was moved into the start and has ended, yet the file is busy because the running
    // program holds it.
    EXPECT_TRUE(renderRunsOn(sound));
    ::kill(static_cast<pid_t>(std::stol(readBytes(pidFile))), SIGKILL);
    EXPECT_TRUE(waitFor([&] { return !renderRunsOn(sound); }));
}

TEST_F(CsoundRenderTest, WithoutADisplayCsoundWritesItsMessagesOnStandardError)
{
    // The test needs a real csound on the search path; without one it is skipped rather than
    // failed.
    if (locateProgram("csound").failure != 0)
        GTEST_SKIP() << "csound is not installed";
    const ScopedEnvironment realCsound("MORVANE_CSOUND", std::nullopt);
    // 8000 samples a second, 10 per control period, one channel, playing a sine from table 1 set
    // up by the score.
    writeBytes(file("piece.orc"), "sr = 8000\nksmps = 10\nnchnls = 1\n"
                                  "instr 1\na1 oscili 10000, 440, 1\nout a1\nendin\n");
    const std::string sound = file("piece.wav");
    const CsoundRender render = renderOf("f1 0 4096 10 1\ni1 0 0.5\n", sound);

    // Csound inherits standard error as it is at the start.
    const std::string errors = file("errors.txt");
    // Saved so standard error can be restored; it is redirected only around the start, which is
    // when the child inherits it.
    const int savedError = ::dup(STDERR_FILENO);
    {
        // Creates or empties the file; O_CLOEXEC marks only this descriptor, and the duplicate
        // made on standard error stays inheritable.
        std::ofstream(errors).close();
        const int errorFile = ::open(errors.c_str(), O_WRONLY | O_CLOEXEC);
        ::dup2(errorFile, STDERR_FILENO);
        ::close(errorFile);
    }
    const CsoundRenderStart started = startRender(render);
    ::dup2(savedError, STDERR_FILENO);
    ::close(savedError);
    ASSERT_GT(started.result, 32);

    // The file existing and no longer being held together mean Csound has finished writing.
    ASSERT_TRUE(waitFor([&] { return fs::exists(sound) && !renderRunsOn(sound); }))
        << "Csound did not end";
    const std::string bytes = readBytes(sound);
    // 44 bytes is the size of a canonical WAV header; 4000 samples at 2 bytes come to 8000 bytes,
    // and the 200-byte margin covers the header.
    ASSERT_GE(bytes.size(), 44u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 4), "WAVE");
    // 0.5 s of 16-bit mono samples at 8000 Hz, after the header.
    EXPECT_NEAR(static_cast<double>(bytes.size()), 8000.0, 200.0);
    // With no display, Csound's banner ends up in the redirected standard error.
    EXPECT_NE(readBytes(errors).find("Csound version"), std::string::npos) << readBytes(errors);
}

} // namespace
} // namespace morvane::framework
