#include "automation/registry.h"
#include "framework/quit_request.h"
#include "framework/ui_services.h"
#include "score_driver.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::client;
namespace fs = std::filesystem;

namespace {

// Each test has its own registry in its own directory, which is also the
// current directory, so that files the score writes land there.
class ScoreDriverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_directory = fs::temp_directory_path() /
                      ("score-driver-" + std::to_string(::getpid()) + "-" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_directory);
        fs::create_directories(m_directory);
        m_previousDirectory = fs::current_path();
        fs::current_path(m_directory);
        ::setenv("MORVANE_REGISTRY", (m_directory / "registry").c_str(), 1);
        framework::takeQuitRequest();
    }
    void TearDown() override
    {
        fs::current_path(m_previousDirectory);
        fs::remove_all(m_directory);
    }

    fs::path m_directory;
    fs::path m_previousDirectory;
    framework::RecordingUiServices m_ui;
    framework::ScopedUiServices m_installed{m_ui};
};

} // namespace

TEST_F(ScoreDriverTest, BindingRegistersTheServerAndCreatesTheScore)
{
    ASSERT_FALSE(automation::Registry().value("PALVERO.CSOUND\\CLSID"));
    CScoreDriver score;
    ASSERT_TRUE(score.bind("Test"));
    EXPECT_TRUE(automation::Registry().value("PALVERO.CSOUND\\CLSID"));
    EXPECT_TRUE(m_ui.callsOf(framework::UiCallKind::MessageBox).empty());
    EXPECT_FALSE(framework::takeQuitRequest());
}

// Each member reaches the score member at its own position: a value written
// through one member is read back through another, and members that would
// write files if they reached a wrong position leave the directory alone.
TEST_F(ScoreDriverTest, MembersReachTheScoreMembersAtTheirPositions)
{
    CScoreDriver score;
    ASSERT_TRUE(score.bind("Test"));
    score.setNoteCount(0);
    EXPECT_EQ(score.noteAdd(1, 0, 1, 8, 60, 0), 1);
    EXPECT_EQ(score.noteAdd(2, 1, 1, 9, 70, 0), 2);
    EXPECT_EQ(score.noteSet(3, 1, 2, 3, 8, 60, 0), 4);
    EXPECT_EQ(score.getNoteCount(), 4);
    score.setNoteCount(1);
    EXPECT_EQ(score.getNoteCount(), 1);

    score.setDivisionsPerOctave(19.0);
    EXPECT_EQ(score.getDivisionsPerOctave(), 19.0);
    score.setUseEqualTemperament(false);
    EXPECT_FALSE(score.getUseEqualTemperament());
    score.setUseEqualTemperament(true);
    EXPECT_TRUE(score.getUseEqualTemperament());

    EXPECT_EQ(score.instrumentAdd("Flute", "a1 oscili 1000, 440, 1", 73), 1);
    EXPECT_EQ(score.instrumentSet(0, "Oboe", "a1 oscili 900, 440, 1", 68), 1);
    EXPECT_EQ(score.instrumentSet(5, "x", "y", 0), 0);
    EXPECT_EQ(score.getInstrumentCount(), 1);
    score.setInstrumentCount(3);
    EXPECT_EQ(score.getInstrumentCount(), 3);

    score.setArrangement(2, "Oboe");
    score.setFilename("song.osc");
    score.initialize();
    EXPECT_EQ(score.getNoteCount(), 0);
    score.scaleFindActual();
    score.scaleTargetToActual();
    score.scaleActualToTarget();

    // no text dump, data table or other file was written by a wrong position:
    // the registry is alone
    EXPECT_EQ(std::distance(fs::directory_iterator(m_directory), fs::directory_iterator()), 1);
}

TEST_F(ScoreDriverTest, FailedCallsAreRaisedWithCodeAndDescription)
{
    CScoreDriver score;
    ASSERT_TRUE(score.bind("Test"));
    try {
        score.open((m_directory / "missing.osc").string());
        FAIL() << "opening a missing archive must fail";
    } catch (const automation::DispatchException& e) {
        EXPECT_EQ(e.code(), 61704);
        EXPECT_EQ(e.description(), (m_directory / "missing.osc").string() + " was not found.");
    }
}

// The message names the cause the binding found and the registration tool:
// a registry that cannot be written (its folder is a file), or one that
// names no score object because nothing registered it.
TEST_F(ScoreDriverTest, FailedCreationReportsItsCauseOnceAndLeavesEveryCallANoOp)
{
    std::ofstream(m_directory / "blocker") << "not a folder";
    const std::string blocked = (m_directory / "blocker" / "registry").string();
    const std::string empty = (m_directory / "empty-registry").string();
    const struct
    {
        std::string registry;
        bool registers;
        std::string cause;
    } cases[] = {
        {blocked, true,
         "Its registration could not be written: " + blocked + " contains an invalid path."},
        {empty, false, "Creating it from the registry " + empty + " failed: Invalid class string."},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.registry);
        ::setenv("MORVANE_REGISTRY", entry.registry.c_str(), 1);
        m_ui.clearCalls();
        CScoreDriver score;
        if (entry.registers)
            EXPECT_FALSE(score.bind("Test"));
        else if (!score.createScore())
            score.reportCreationFailure("Test");
        const auto boxes = m_ui.callsOf(framework::UiCallKind::MessageBox);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Could not create PALVERO.CSOUND object.\n" + entry.cause +
                                     "\nYou may need to register PALVERO.DLL:\n"
                                     "\"morvane-register PALVERO.DLL\"");
        EXPECT_EQ(boxes[0].caption, "Test");
        EXPECT_EQ(boxes[0].buttons, framework::MessageBoxButtons::Ok);
        EXPECT_EQ(framework::takeQuitRequest(), 0);

        EXPECT_FALSE(score.isBound());
        EXPECT_EQ(score.noteAdd(1, 0, 1, 8, 60, 0), 0);
        EXPECT_EQ(score.doModal(), 0);
        EXPECT_EQ(score.importFile("x.osc"), 0);
        score.setArrangement(0, "x");
        EXPECT_EQ(m_ui.calls().size(), 1u);
    }
}
