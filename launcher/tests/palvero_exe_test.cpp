#include "automation/tests/child_process.h"
#include "framework/ui_services.h"
#include "framework/widgets/modal_runner.h"
#include "palvero_exe.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <sstream>
#include <vector>

using namespace morvane;
using namespace morvane::launcher;
namespace fs = std::filesystem;

namespace {

constexpr const char* ExampleDuet = MORVANE_EXAMPLES_DIR "/duet.osc";
constexpr int SaveCommand = 57603;

std::string fileBytes(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

void writeBytes(const fs::path& path, const std::string& bytes)
{
    if (path.has_parent_path())
        fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A string of the archive, shorter than 255 bytes: its length, then its bytes.
std::string shortString(const std::string& text)
{
    return static_cast<char>(text.size()) + text;
}

// The example duet's archive as it is stored under the file name `name`
// with those output MIDI and sound file names (each shorter than 255
// bytes): the archive begins with its version and five names, the last two
// the output names, which the duet stores empty.
std::string duetNamed(const std::string& name, const std::string& outputMidi = {},
                      const std::string& outputSound = {})
{
    const std::string duet = fileBytes(ExampleDuet);
    const auto storedLength = static_cast<unsigned char>(duet.at(1));
    return duet.substr(0, 1) + shortString(name) + shortString("") + shortString("") +
           shortString(outputMidi) + shortString(outputSound) + duet.substr(6 + storedLength);
}

// The file name an archive stores (one shorter than 255 bytes).
std::string storedName(const std::string& archive)
{
    return archive.substr(2, static_cast<unsigned char>(archive.at(1)));
}

// Every file below the directory with its bytes.
std::map<fs::path, std::string> filesBelow(const fs::path& directory)
{
    std::map<fs::path, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(directory))
        if (entry.is_regular_file())
            files[entry.path()] = fileBytes(entry.path());
    return files;
}

// The lines of a program's output that tell a message box's caption and
// text: the launcher's own and the score server's.
std::vector<std::string> messageLines(const std::string& output)
{
    std::vector<std::string> lines;
    std::istringstream stream(output);
    for (std::string line; std::getline(stream, line);)
        if (line.starts_with("PalveroExe: ") || line.starts_with("PALVERO: "))
            lines.push_back(line);
    return lines;
}

// Runs the launcher in a folder of its own, its registry beside that folder;
// the score window does what the test asks of it and is closed, its caption
// kept.
class LauncherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_directory = fs::temp_directory_path() /
                      ("launcher-" + std::to_string(::getpid()) + "-" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_directory);
        fs::create_directories(m_directory / "files");
        m_previousDirectory = fs::current_path();
        fs::current_path(m_directory / "files");
        m_files = fs::current_path();
        ::setenv("MORVANE_REGISTRY", (m_directory / "registry").c_str(), 1);
    }
    void TearDown() override
    {
        fs::current_path(m_previousDirectory);
        fs::remove_all(m_directory);
    }

    std::string runAndCloseWindow(const std::vector<std::string>& arguments,
                                  const std::function<void(QDialog&)>& inWindow = {})
    {
        std::string caption;
        framework::ScopedModalRunner runner([&](QDialog& window) {
            window.show();
            QCoreApplication::processEvents();
            caption = window.windowTitle().toStdString();
            if (inWindow)
                inWindow(window);
            window.reject();
            return 2;
        });
        EXPECT_EQ(runPalveroExe(arguments), 0);
        return caption;
    }

    fs::path m_directory;
    // The launcher's current folder, where the files are.
    fs::path m_files;
    fs::path m_previousDirectory;
    framework::RecordingUiServices m_ui;
    framework::ScopedUiServices m_installed{m_ui};
};

void triggerCommand(QDialog& window, int id)
{
    QAction* action = window.findChild<QAction*>(QString::number(id));
    ASSERT_NE(action, nullptr) << id;
    action->trigger();
}

} // namespace

TEST_F(LauncherTest, NoArgumentsShowsAnEmptyScore)
{
    const std::string caption = runAndCloseWindow({});
    EXPECT_EQ(caption.substr(0, 21), "Morvane Palvero Score");
    EXPECT_EQ(caption.substr(caption.size() - 8), " 0 notes");
    EXPECT_TRUE(m_ui.callsOf(framework::UiCallKind::MessageBox).empty());
}

TEST_F(LauncherTest, FilesOfSeveralFormatsGoIntoOneScore)
{
    std::ofstream("a.sco") << "f 1 0 4096 10 1\r\ni 1 0 1 8 70 0\r\ni 1 1 1 8.5 70 0\r\n";
    std::ofstream("b.orc") << "sr = 44100\r\ninstr 1\r\n; Sine\r\na1 oscili 1000, 440, 1\r\n"
                              "out a1\r\nendin\r\n";
    const std::string caption = runAndCloseWindow({"a.sco", "b.orc", "a.sco"});
    EXPECT_EQ(caption.substr(caption.size() - 8), " 4 notes");
    EXPECT_TRUE(m_ui.callsOf(framework::UiCallKind::MessageBox).empty());
}

// The system hands over a vector of arguments: each is one path, whatever
// bytes it holds, and a missing one is named whole.
TEST_F(LauncherTest, EachArgumentIsOnePathWhole)
{
    writeBytes("My Music/My Song.osc", fileBytes(ExampleDuet));
    const std::string oddName = "two  blanks\ttab\nline \"quoted\".sco";
    std::ofstream(oddName) << "i 1 0 1 8 70 0\r\n";
    const std::string caption =
        runAndCloseWindow({"My Music/My Song.osc", oddName, "missing file.osc"});
    EXPECT_EQ(caption,
              "Morvane Palvero " + (m_files / "My Music/My Song.osc").string() + " 6 notes");
    const auto boxes = m_ui.callsOf(framework::UiCallKind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "missing file.osc was not found.");
}

// An archive that loads is named by the path it was opened from, made
// absolute, whatever name it stores: the title names it, and Save writes it
// and nothing else.
TEST_F(LauncherTest, AnOpenedArchiveIsNamedAndSavedByItsOwnPath)
{
    const fs::path other = m_files / "elsewhere/duet.osc";
    writeBytes(other, fileBytes(ExampleDuet));
    const struct
    {
        std::string argument;
        std::string storedName;
    } cases[] = {
        {"My Music/My Song.osc", "duet.osc"},
        {"song.osc", "duet.osc"},
        {"./Capitals.OSC", "duet.osc"},
        // Once saved elsewhere under an absolute name, then moved here.
        {(m_files / "moved.osc").string(), other.string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        m_ui.clearCalls();
        const fs::path opened = fs::absolute(c.argument).lexically_normal();
        writeBytes(opened, duetNamed(c.storedName));
        const auto before = filesBelow(m_files);

        const std::string caption = runAndCloseWindow(
            {c.argument}, [](QDialog& window) { triggerCommand(window, SaveCommand); });

        EXPECT_EQ(caption, "Morvane Palvero " + opened.string() + " 5 notes");
        EXPECT_TRUE(m_ui.callsOf(framework::UiCallKind::MessageBox).empty());
        auto after = filesBelow(m_files);
        ASSERT_TRUE(after.contains(opened));
        EXPECT_EQ(storedName(after[opened]), opened.string());
        after[opened] = before.at(opened);
        EXPECT_TRUE(after == before) << "another file was written";
        fs::remove(opened);
    }
}

// Only an archive that loaded names the score: one that is missing or cut
// is reported, and the score keeps the name it had.
TEST_F(LauncherTest, AFailedArchiveImportIsReportedAndTheNextPathGoesOn)
{
    std::ofstream("a.sco") << "i 1 0 1 8 70 0\r\n";
    writeBytes("song.osc", fileBytes(ExampleDuet));
    std::ofstream("cut.osc", std::ios::binary) << "\x03\x08song";
    const std::string caption = runAndCloseWindow({"song.osc", "missing.osc", "cut.osc", "a.sco"});
    const auto boxes = m_ui.callsOf(framework::UiCallKind::MessageBox);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "missing.osc was not found.");
    EXPECT_EQ(boxes[1].text, "An attempt was made to access cut.osc past its end.");
    for (const auto& box : boxes) {
        EXPECT_EQ(box.caption, "PalveroExe");
        EXPECT_EQ(box.icon, framework::MessageBoxIcon::Stop);
    }
    EXPECT_EQ(caption, "Morvane Palvero " + (m_files / "song.osc").string() + " 6 notes");
}

// Every path that is not read is told of, in the order given, and the next
// one goes on: a file that is not MIDI, a missing file or folder, a text
// dump that cannot be opened, a type that no reader knows.
TEST_F(LauncherTest, EveryPathThatIsNotReadIsToldAndTheNextGoesOn)
{
    std::ofstream("a.sco") << "i 1 0 1 8 70 0\r\n";
    std::ofstream("notmidi.mid") << "i 1 0 1 8 70 0\r\n";
    fs::create_directory("folder.mid");
    std::ofstream("notes.txt") << "i 1 0 1 8 70 0\r\n";
    const std::string caption =
        runAndCloseWindow({"notmidi.mid", "folder.mid", "missing.mid", "no such folder/x.mid",
                           "missing.mvl", "notes.txt", "a.sco"});
    EXPECT_EQ(caption.substr(caption.size() - 8), " 1 notes");
    std::vector<std::string> texts;
    for (const auto& box : m_ui.callsOf(framework::UiCallKind::MessageBox)) {
        texts.push_back(box.text);
        EXPECT_EQ(box.caption, "PalveroExe");
        EXPECT_EQ(box.buttons, framework::MessageBoxButtons::Ok);
        EXPECT_EQ(box.icon, framework::MessageBoxIcon::Stop);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "notmidi.mid has a bad format.",
                         "Access to folder.mid was denied.",
                         "missing.mid was not found.",
                         "no such folder was not found.",
                         "missing.mvl was not found.",
                         "Nothing was read from notes.txt: Palvero reads Morvane scores (.osc), "
                         "Csound scores (.sco) and orchestras (.orc), Midifiles (.mid) and text "
                         "dumps (.mvl), each told by the end of its name.",
                     }));
}

// The output file names that an archive's stored name derived follow the
// path it is opened from, so that a copy never renders or exports over the
// original's files; names the user chose stay.
TEST_F(LauncherTest, OutputNamesFollowTheOpenedPathUnlessChosen)
{
    const fs::path original = m_files / "original";
    fs::create_directory(original);
    const struct
    {
        std::string storedName;
        std::string storedMidi;
        std::string storedSound;
        std::string midi;
        std::string sound;
    } cases[] = {
        {(original / "song.osc").string(), (original / "song.mid").string(),
         (original / "song.wav").string(), "copy.mid", (m_files / "copy.wav").string()},
        {"take.v1.osc", "take.mid", "take.wav", "copy.mid", (m_files / "copy.wav").string()},
        {"take.osc", "mine.mid", "mytake.wav", "mine.mid", "mytake.wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.storedSound);
        m_ui.clearCalls();
        writeBytes("copy.osc", duetNamed(c.storedName, c.storedMidi, c.storedSound));
        runAndCloseWindow({"copy.osc"}, [](QDialog& window) {
            triggerCommand(window, 32811);
            triggerCommand(window, 32797);
        });
        const auto boxes = m_ui.callsOf(framework::UiCallKind::MessageBox);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text,
                  "Are you sure you want to create the soundfile\n" + c.sound + "?\n");
        EXPECT_TRUE(fs::exists(c.midi));
        fs::remove(c.midi);
        EXPECT_TRUE(fs::is_empty(original));
    }
}

// The program itself, as the desktop entry starts it: with nobody to answer
// on the offscreen platform, its message boxes go to standard error, among
// whatever else the libraries write there.
TEST_F(LauncherTest, TheProgramTakesEachArgumentWhole)
{
    writeBytes("My Music/My Song.osc", fileBytes(ExampleDuet));
    auto program = automation::test_support::startProgram(
        {MORVANE_BIN_DIR "/PalveroExe", "My Music/My Song.osc", "missing file.osc"},
        m_files.string(), true);
    const auto run = automation::test_support::finishProgram(program);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(messageLines(run.output),
              std::vector<std::string>{"PalveroExe: missing file.osc was not found."});
}
