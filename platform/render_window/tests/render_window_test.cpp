/*
 * Tests for RenderWindow, which runs the program named by a RenderWindowRequest, shows that
 * program's output and a status line, and stops it on request. Each test writes a shell script
 * into a fresh temporary directory to stand as the program. It then builds a window with windowOn
 * or by hand, calls start, and polls rendering() or outputText() while Qt's event loop runs. Some
 * cases run the real csound when locateProgram finds it, and otherwise skip it or leave it out.
 * groupGone reads /proc to check that stopping left no process of the render's group behind.
 */
#include "framework/program_names.h"
#include "framework/render_lock.h"
#include "framework/tests/temporary_directory.h"
#include "framework/widgets/application.h"
#include "render_window.h"

#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace morvane::render_window {
namespace {

using framework::test_support::TemporaryDirectory;
namespace fs = std::filesystem;

// Generous: the machine that runs the tests may be busy.
constexpr int WaitMilliseconds = 60000;

// Replaces any earlier file at path and leaves it readable, writable and executable by its owner
// only, so that the kernel can run it through the interpreter named on the script's first line.
void writeProgram(const std::string& path, const std::string& script)
{
    std::ofstream(path, std::ios::binary) << script;
    fs::permissions(path, fs::perms::owner_all);
}

// Whether no process of the group runs any more. A process that has ended
// but waits for whoever adopted it to collect it does not run.
bool groupGone(qint64 group)
{
    std::error_code error;
    // If /proc cannot be listed, the error code leaves the loop empty and the group counts as
    // gone.
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
        // Entries that are not processes, or processes that ended after the listing, give no line
        // and are skipped.
        std::ifstream statFile(entry.path() / "stat");
        std::string stat;
        if (!std::getline(statFile, stat))
            continue;
        // "pid (name) state ppid pgrp ...": the name may hold blanks and parentheses.
        std::istringstream fields(stat.substr(stat.rfind(')') + 1));
        // For a line "42 (my sh) S 41 40 ...", the text after the last ')' gives state 'S', parent
        // 41 and group 40.
        char state = 0;
        long parent = 0;
        long processGroup = 0;
        if (fields >> state >> parent >> processGroup && processGroup == group && state != 'Z')
            return false;
    }
    return true;
}

class RenderWindowTest : public ::testing::Test
{
protected:
    // Every widget needs a Qt application object, so each test stops at once without one.
    void SetUp() override { ASSERT_NE(framework::ensureApplication(), nullptr); }

    // m_directory is a member of the fixture, so each test starts with an empty directory of its
    // own.
    std::string file(std::string_view name) const { return m_directory.file(name); }

    // A window on a script that the test writes.
    std::unique_ptr<RenderWindow> windowOn(const std::string& script, std::string soundFile = {},
                                           int lockDescriptor = -1)
    {
        // Every call rewrites the same "program" file; a window that has already started keeps the
        // process it started.
        const std::string program = file("program");
        writeProgram(program, script);
        framework::RenderWindowRequest request;
        request.soundFile = std::move(soundFile);
        request.lockDescriptor = lockDescriptor;
        // The sound file is the script's $1; when none is given, $1 is an empty string.
        request.command = {program, request.soundFile};
        return std::make_unique<RenderWindow>(std::move(request));
    }

    static bool waitForEnd(const RenderWindow& window)
    {
        // qWaitFor keeps processing events, so the window can see its process end; the result is
        // false after a minute with the render still running.
        return QTest::qWaitFor([&] { return !window.rendering(); }, WaitMilliseconds);
    }

    static bool waitForOutput(const RenderWindow& window)
    {
        // Text in the output shows that the program has started and run its first command, so
        // later stop or key actions meet a running render.
        return QTest::qWaitFor([&] { return !window.outputText().isEmpty(); }, WaitMilliseconds);
    }

    TemporaryDirectory m_directory;
};

TEST_F(RenderWindowTest, ShowsBothStreamsAsPlainTextAndTheSizeOfTheSoundFileWritten)
{
    const std::string sound = file("song.wav");
    auto window = windowOn("#!/bin/sh\n"
                           "printf '\\033[mfirst line\\n'\n"
                           "printf 'warning: \\033[31mred\\033[m\\n' >&2\n"
                           "printf 'beat |\\b/\\b-\\b\\n'\n"
                           "head -c 1000 /dev/zero > \"$1\"\n",
                           sound);
    // The title is built from the file name of soundFile alone, without its folders.
    EXPECT_EQ(window->windowTitle(), "song.wav - Csound");
    window->start();
    // The status is set as soon as start returns, before the program writes anything.
    EXPECT_EQ(window->statusText().toStdString(), "Csound is writing " + sound + ".");
    ASSERT_TRUE(waitForEnd(*window));

    // The escape sequences are gone, stderr's line keeps its order among stdout's, and each
    // backspace deletes the character before it, so "beat |\b/\b-\b" leaves "beat ".
    EXPECT_EQ(window->outputText(), "first line\nwarning: red\nbeat \n");
    EXPECT_EQ(window->statusText().toStdString(),
              "The render succeeded. " + sound + " holds 1000 bytes.");
    EXPECT_TRUE(window->isVisible()) << "the window stays open until the user closes it";
}

// Names and output are UTF-8 in the window; every argument reaches the
// program byte for byte, also one that is not UTF-8.
TEST_F(RenderWindowTest, ShowsUtf8NamesAndOutputAndPassesEveryByteOn)
{
    const std::string folder = file("Lieder f\xC3\xBCr Anna");
    fs::create_directory(folder);
    const std::string sound = folder + "/St\xC3\xA4ndchen.wav";
    // The second argument, which the script creates with ": >", is a name that is not UTF-8;
    // fs::exists finds it only if its bytes arrived unchanged.
    const std::string older = folder + "/Abendst\xE4ndchen.txt";
    const std::string program = file("program");
    writeProgram(program, "#!/bin/sh\n"
                          "printf 'writing %s\\n' \"$1\"\n"
                          "head -c 1000 /dev/zero > \"$1\"\n"
                          ": > \"$2\"\n");
    framework::RenderWindowRequest request;
    request.soundFile = sound;
    // This request is built by hand because the command takes an argument that windowOn does not
    // add.
    request.command = {program, sound, older};
    RenderWindow window(request);
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("Ständchen.wav - Csound"));
    window.start();
    ASSERT_TRUE(waitForEnd(window));

    EXPECT_EQ(window.outputText(), QString::fromUtf8("writing " + sound + "\n"));
    EXPECT_EQ(window.statusText(),
              QString::fromUtf8("The render succeeded. " + sound + " holds 1000 bytes."));
    EXPECT_TRUE(fs::exists(older));
}

TEST_F(RenderWindowTest, SaysHowAFailedRenderEnded)
{
    // The cases are an exit status, a signal the shell sends to itself through $$, and an
    // interpreter that does not exist, so the program cannot start; only the start of each status
    // is compared.
    const struct
    {
        std::string script;
        std::string status;
    } cases[] = {
        {"#!/bin/sh\necho 'error: no orchestra'\nexit 3\n",
         "The render failed: Csound ended with exit status 3."},
        {"#!/bin/sh\nkill -SEGV $$\n",
         "The render failed: Csound was ended by signal 11 (SIGSEGV)."},
        {"#!/nowhere/shell\n", "Csound could not be started"},
    };
    for (const auto& c : cases) {
        auto window = windowOn(c.script);
        window->start();
        ASSERT_TRUE(waitForEnd(*window)) << c.script;
        EXPECT_TRUE(window->statusText().startsWith(QString::fromStdString(c.status)))
            << window->statusText().toStdString();
    }
}

// The last line names the sound file by its full path, which may be long:
// it wraps at blanks only, whatever the window's width, and shows whole.
TEST_F(RenderWindowTest, TheStatusWrapsAtBlanksAndKeepsThePathWhole)
{
    const fs::path folder = m_directory.path() / "my-music" / "projects-2024" / "first-duets";
    fs::create_directories(folder);
    const std::string sound = (folder / "duet-for-two-voices.wav").string();
    auto window = windowOn("#!/bin/sh\nhead -c 1000 /dev/zero > \"$1\"\n", sound);
    window->start();
    ASSERT_TRUE(waitForEnd(*window));
    const QLabel* status = window->findChild<QLabel*>();
    ASSERT_NE(status, nullptr);

    const int pathWidth = status->fontMetrics().horizontalAdvance(QString::fromStdString(sound));
    // The widths are half the path's width, a little more than it, and three times it; at each one
    // the path must appear whole on exactly one line, and no line may exceed the label's contents
    // width.
    for (const int width : {pathWidth / 2, pathWidth + 40, pathWidth * 3}) {
        SCOPED_TRACE(width);
        window->resize(width, window->height());
        // The short wait lets the label lay out its text again for the new width.
        QTest::qWait(20);
        const QStringList lines = status->text().split('\n');
        EXPECT_EQ(lines.filter(QString::fromStdString(sound)).size(), 1)
            << status->text().toStdString();
        for (const QString& line : lines)
            EXPECT_LE(status->fontMetrics().horizontalAdvance(line), status->contentsRect().width())
                << line.toStdString();
        // With the line breaks turned back into blanks, the label's text equals statusText, so
        // wrapping only swaps blanks for breaks.
        EXPECT_EQ(status->text().replace('\n', ' '), window->statusText());
    }
}

// Stop ends the render and whatever it started, also a program that
// ignores the request to terminate.
TEST_F(RenderWindowTest, StopEndsTheRenderAndEverythingItStarted)
{
    // The shell ignores the terminate request and waits on two background sleeps, so a stop that
    // reached only the shell, or that only asked politely, would leave processes behind.
    std::vector<std::string> scripts{
        "#!/bin/sh\ntrap '' TERM\necho started\nsleep 300 &\nsleep 300 &\nwait\n"};
    // When csound is found, a second case runs it on a score lasting an hour (i1 0 3600), so the
    // render is still running when Stop is clicked.
    if (framework::locateProgram("csound").failure == 0) {
        std::ofstream(file("long.orc")) << "sr = 44100\nksmps = 1\nnchnls = 2\n"
                                           "instr 1\na1 oscili 10000, 440\nouts a1, a1\nendin\n";
        std::ofstream(file("long.sco")) << "i1 0 3600\n";
        scripts.push_back("#!/bin/sh\nexec csound -n -d '" + file("long.orc") + "' '" +
                          file("long.sco") + "'\n");
    }
    for (const std::string& script : scripts) {
        auto window = windowOn(script);
        window->start();
        ASSERT_TRUE(waitForOutput(*window)) << script;
        // The test treats the program's process id as the id of its process group, whose members
        // groupGone then looks for.
        const qint64 group = window->process().processId();
        ASSERT_GT(group, 0);

        QTest::mouseClick(window->findChild<QPushButton*>("stop"), Qt::LeftButton);
        ASSERT_TRUE(waitForEnd(*window)) << script;
        EXPECT_TRUE(window->statusText().startsWith("Stopped. Csound "))
            << window->statusText().toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return groupGone(group); }, WaitMilliseconds))
            << "a process of the render is left: " << script;
    }
}

TEST_F(RenderWindowTest, EscapeStopsFirstAndClosesThenClosingARunningRenderStopsIt)
{
    const char* script = "#!/bin/sh\necho working\nexec sleep 300\n";
    auto window = windowOn(script);
    // The spy counts emissions of finished from start to close, which must total one.
    QSignalSpy finished(window.get(), &RenderWindow::finished);
    window->start();
    ASSERT_TRUE(waitForOutput(*window));

    // Return is pressed first, while the render runs, to show that only Escape stops it.
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_TRUE(window->rendering()) << "Return does not stop a render";
    QTest::keyClick(window.get(), Qt::Key_Escape);
    ASSERT_TRUE(waitForEnd(*window));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->statusText().startsWith("Stopped."));
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(finished.count(), 1);

    auto closed = windowOn(script);
    QSignalSpy closedFinished(closed.get(), &RenderWindow::finished);
    closed->start();
    ASSERT_TRUE(waitForOutput(*closed));
    closed->close();
    EXPECT_FALSE(closed->isVisible());
    ASSERT_TRUE(waitForEnd(*closed));
    EXPECT_TRUE(closed->statusText().startsWith("Stopped."));
    // finished comes after the process has ended, which can be later than close returning, so it
    // is polled.
    EXPECT_TRUE(QTest::qWaitFor([&] { return closedFinished.count() == 1; }, WaitMilliseconds));

    auto ended = windowOn("#!/bin/sh\necho done\n");
    QSignalSpy endedFinished(ended.get(), &RenderWindow::finished);
    ended->start();
    ASSERT_TRUE(waitForEnd(*ended));
    // Once the render has ended, Return closes the window.
    QTest::keyClick(ended.get(), Qt::Key_Return);
    EXPECT_FALSE(ended->isVisible());
    EXPECT_EQ(endedFinished.count(), 1);
}

// The program inherits the lock on its sound file; the window lets go of
// its own hold, so that the lock ends with the program.
TEST_F(RenderWindowTest, TheRendersProgramAloneHoldsTheLockOnItsSoundFile)
{
    const std::string sound = file("song.wav");
    int descriptor = -1;
    {
        const framework::RenderLock lock = framework::RenderLock::take(sound);
        ASSERT_GE(lock.descriptor(), 0);
        // The duplicate outlives the RenderLock object that goes out of scope below and is the
        // descriptor the window is handed to pass on.
        descriptor = ::fcntl(lock.descriptor(), F_DUPFD, 0);
    }
    auto window = windowOn("#!/bin/sh\necho working\nexec sleep 300\n", sound, descriptor);
    window->start();
    ASSERT_TRUE(waitForOutput(*window));
    // F_GETFD fails on a closed descriptor, showing that the window closed its own copy once the
    // program was running.
    EXPECT_EQ(::fcntl(descriptor, F_GETFD), -1) << "the window still holds the lock";
    // A second take on the same file reports busy while the program holds the lock it inherited.
    EXPECT_TRUE(framework::RenderLock::take(sound).busy());

    window->stop();
    ASSERT_TRUE(waitForEnd(*window));
    // Release follows the program's end, which may come later than the window's, so the check is
    // polled.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !framework::RenderLock::take(sound).busy(); },
                                WaitMilliseconds));
}

// The real Csound: its own summary tells the window about the sound.
TEST_F(RenderWindowTest, SaysWhenTheSoundFileIsSilentOrClipped)
{
    const framework::ProgramLocation csound = framework::locateProgram("csound");
    if (csound.failure != 0)
        GTEST_SKIP() << "csound is not installed";
    // With p4 as amplitude, the three cases make a silent file, a clipped one and a plain one.
    std::ofstream(file("piece.orc")) << "sr = 8000\nksmps = 10\nnchnls = 2\n"
                                        "instr 1\na1 oscili p4, 440, 1\nouts a1, a1\nendin\n";
    const struct
    {
        const char* amplitude;
        std::string end;
    } cases[] = {
        {"0", "The render succeeded, but the sound file is silent: Csound's overall amplitude is "
              "0 in every channel."},
        {"50000", "samples were out of range (clipped): lower the loudness."},
        {"10000", "The render succeeded. "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amplitude);
        // Each case rewrites the score with one 0.2-second note at that case's amplitude.
        std::ofstream(file("piece.sco")) << "f1 0 4096 10 1\ni1 0 0.2 " << c.amplitude << "\ne\n";
        const std::string sound = file("piece.wav");
        framework::RenderWindowRequest request;
        request.soundFile = sound;
        request.command = {csound.path, "-W", "-o", sound, file("piece.orc"), file("piece.sco")};
        RenderWindow window(std::move(request));
        window.start();
        ASSERT_TRUE(waitForEnd(window));
        const std::string status = window.statusText().toStdString();
        EXPECT_NE(status.find(c.end), std::string::npos) << status;
        // The byte count in the status must match the size of the written file on disk.
        EXPECT_TRUE(status.ends_with(" holds " + std::to_string(fs::file_size(sound)) + " bytes."))
            << status;
    }
}

TEST_F(RenderWindowTest, CarriesTheProgramsIconAndOpensWhollyOnTheScreenOverItsOwner)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const struct
    {
        std::string icon;
        std::string shown;
        framework::WindowFrame owner;
    } cases[] = {
        {"vesk", "vesk", {screen.x(), screen.y(), screen.width(), screen.height()}},
        {"", "palvero", {}},
        {"unknown", "palvero", {screen.x(), screen.bottom() - 10, 100, 60}},
        {"glimvarn", "glimvarn", {screen.right() - 50, screen.y() - 20, 100, 60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.icon);
        writeProgram(file("program"), "#!/bin/sh\nexec sleep 300\n");
        framework::RenderWindowRequest request;
        request.command = {file("program")};
        request.owner = {.window = 0, .frame = c.owner, .icon = c.icon};
        RenderWindow placed(std::move(request));
        const QImage icon =
            QIcon(QStringLiteral(":/icons/%1.png").arg(QString::fromStdString(c.shown)))
                .pixmap(16, 16)
                .toImage();
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(placed.windowIcon().pixmap(16, 16).toImage(), icon);
        placed.start();
        // Placement is checked after start; even an owner at or beyond the screen's edge must
        // leave the window's frame wholly inside the available area.
        EXPECT_TRUE(screen.contains(placed.frameGeometry())) << placed.frameGeometry().y();
        // Centering over the owner is checked only when the owner is larger than the window in
        // both directions, within 40 pixels of Manhattan distance between centers.
        if (!c.owner.empty() && c.owner.width > placed.width() &&
            c.owner.height > placed.height()) {
            const QRect owner(c.owner.x, c.owner.y, c.owner.width, c.owner.height);
            EXPECT_LE((placed.geometry().center() - owner.center()).manhattanLength(), 40);
        }
        // Each case's sleep is stopped and waited for, so no process outlives its loop pass.
        placed.stop();
        ASSERT_TRUE(waitForEnd(placed));
    }
}

// A render refused because this one still writes the file calls the window
// forward; once the render has ended, nobody calls.
TEST_F(RenderWindowTest, ComesForwardWhenARefusedRenderCallsAndStopsListeningAtTheEnd)
{
    const std::string sound = file("song.wav");
    auto window = windowOn("#!/bin/sh\necho working\nexec sleep 300\n", sound);
    QSignalSpy called(window.get(), &RenderWindow::calledForward);
    window->start();
    ASSERT_TRUE(waitForOutput(*window));
    // This is the call that a render refused over the same sound file makes; it must reach the
    // running window as one calledForward.
    framework::callRenderWindow(sound);
    EXPECT_TRUE(QTest::qWaitFor([&] { return called.count() == 1; }, WaitMilliseconds));
    EXPECT_TRUE(window->isVisible());

    window->stop();
    ASSERT_TRUE(waitForEnd(*window));
    // Listening for calls on the file succeeds only once the ended window has stopped listening;
    // the test closes the descriptor it gets.
    const int next = framework::listenForRenderCalls(sound);
    EXPECT_GE(next, 0) << "the ended render still listens";
    ::close(next);
}

} // namespace
} // namespace morvane::render_window
