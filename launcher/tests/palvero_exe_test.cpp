#include "framework/ui_services.h"
#include "framework/widgets/modal_runner.h"
#include "palvero_exe.h"

#include <QCoreApplication>
#include <QDialog>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::launcher;
namespace fs = std::filesystem;

TEST(CommandLineWords, RunsOfSeparatorsGiveNoEmptyWords)
{
    EXPECT_EQ(commandLineWords(""), std::vector<std::string>{});
    EXPECT_EQ(commandLineWords(" \t\r\n "), std::vector<std::string>{});
    EXPECT_EQ(commandLineWords("a.sco  b.orc\t\tc.osc\r\n"),
              (std::vector<std::string>{"a.sco", "b.orc", "c.osc"}));
    // no quoting: a path with a blank arrives as two words
    EXPECT_EQ(commandLineWords("\"my song.sco\""),
              (std::vector<std::string>{"\"my", "song.sco\""}));
}

namespace {

// Runs the launcher in its own directory and registry; the score window is
// closed through the modal runner as soon as it is shown, its caption kept.
class LauncherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_directory = fs::temp_directory_path() /
                      ("launcher-" + std::to_string(::getpid()) + "-" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_directory);
        fs::create_directories(m_directory);
        m_previousDirectory = fs::current_path();
        fs::current_path(m_directory);
        ::setenv("MORVANE_REGISTRY", (m_directory / "registry").c_str(), 1);
    }
    void TearDown() override
    {
        fs::current_path(m_previousDirectory);
        fs::remove_all(m_directory);
    }

    std::string runAndCloseWindow(const std::vector<std::string>& arguments)
    {
        std::string caption;
        framework::ScopedModalRunner runner([&](QDialog& window) {
            window.show();
            QCoreApplication::processEvents();
            caption = window.windowTitle().toStdString();
            window.reject();
            return 2;
        });
        EXPECT_EQ(runPalveroExe(arguments), 0);
        return caption;
    }

    fs::path m_directory;
    fs::path m_previousDirectory;
    framework::RecordingUiServices m_ui;
    framework::ScopedUiServices m_installed{m_ui};
};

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
    std::ofstream("c.txt") << "ignored";
    const std::string caption = runAndCloseWindow({"a.sco", "b.orc c.txt", "\ta.sco"});
    EXPECT_EQ(caption.substr(caption.size() - 8), " 4 notes");
}

// An archive that is missing or does not load is named with the cause, and
// the next word goes on.
TEST_F(LauncherTest, AFailedArchiveImportIsReportedAndTheNextWordGoesOn)
{
    std::ofstream("a.sco") << "i 1 0 1 8 70 0\r\n";
    std::ofstream("cut.osc", std::ios::binary) << "\x03\x08song";
    const std::string caption = runAndCloseWindow({"missing.osc", "cut.osc", "a.sco"});
    const auto boxes = m_ui.callsOf(framework::UiCallKind::MessageBox);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "missing.osc was not found.");
    EXPECT_EQ(boxes[1].text, "An attempt was made to access cut.osc past its end.");
    for (const auto& box : boxes) {
        EXPECT_EQ(box.caption, "PalveroExe");
        EXPECT_EQ(box.icon, framework::MessageBoxIcon::Stop);
    }
    EXPECT_EQ(caption.substr(caption.size() - 8), " 1 notes");
}
