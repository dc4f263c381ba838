#include "brevok_test_support.h"
#include "brevokic.h"
#include "framework/cancellation.h"
#include "framework/file_exception.h"
#include "framework/ui_services.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

using namespace morvane;
using namespace morvane::brevok;
using test_support::readFile;
using test_support::RecordingScore;
namespace fs = std::filesystem;

namespace {

using Notes = std::vector<std::vector<double>>;

class Iterate : public ::testing::Test
{
protected:
    // The worked example: a becomes n +s1 a.
    void useWorkedExample(std::int32_t generations)
    {
        m_document.setAxiom("a");
        m_document.setReplacementRule("a", "n +s1 a");
        m_document.setIterationCount(generations);
    }
    std::vector<framework::RecordedUiCall> messages() const
    {
        return m_ui.callsOf(framework::UiCallKind::MessageBox);
    }
    // Iterate called as an automation client calls it, which fails: the
    // failure the client receives.
    automation::ExceptionInfo failedIterate()
    {
        const automation::DispId iterate = 8;
        automation::ExceptionInfo exception;
        automation::Variant result;
        EXPECT_EQ(m_document.invoke(iterate, automation::InvokeMethod, {}, &result, &exception),
                  automation::hresult::Exception);
        return exception;
    }

    test_support::WorkingDirectory m_directory;
    framework::RecordingUiServices m_ui;
    framework::ScopedUiServices m_installed{m_ui};
    RecordingScore* m_score = new RecordingScore;
    automation::Ref<CBrevokic> m_held = automation::Ref<CBrevokic>::share(
        new CBrevokic(automation::Ref<automation::Dispatch>::share(m_score)));
    CBrevokic& m_document = *m_held;
};

} // namespace

TEST_F(Iterate, RewritesGenerationAfterGenerationThroughTheWorkFiles)
{
    const struct
    {
        std::int32_t generations;
        const char* lastGeneration;
    } cases[] = {
        {0, "a"},
        {-3, "a"},
        {1, "n +s1 a\r\n"},
        {2, "n\r\n+s1\r\nn +s1 a\r\n"},
        {3, "n\r\n+s1\r\nn\r\n+s1\r\nn +s1 a\r\n"},
    };
    for (const auto& [generations, lastGeneration] : cases) {
        useWorkedExample(generations);
        EXPECT_EQ(m_document.iterate(), 0) << generations;
        EXPECT_EQ(readFile("Target.tmp"), lastGeneration) << generations;
        EXPECT_FALSE(fs::exists("Source.tmp")) << generations;
    }
    EXPECT_TRUE(messages().empty());
}

TEST_F(Iterate, InterpretsTheLastGenerationIntoTheEmptiedScore)
{
    useWorkedExample(3);
    ASSERT_EQ(m_document.iterate(), 0);
    // The final a is no turtle word.
    EXPECT_EQ(m_score->notes(),
              (Notes{{1, 0, 0.5, 8, 60, 0}, {1, 0.25, 0.5, 8, 60, 0}, {1, 0.5, 0.5, 8, 60, 0}}));
    const auto& calls = m_score->calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().id, RecordingScore::NoteCount);
    EXPECT_EQ(calls.front().flags, automation::InvokePropertyPut);
    EXPECT_EQ(calls.front().arguments, (std::vector<automation::Variant>{std::int32_t{0}}));
    EXPECT_EQ(calls.size(), 4u);
}

TEST_F(Iterate, ResetsTheTurtleFirstAndLeavesItWhereTheLastWordPutIt)
{
    m_document.interpret("+s7");
    m_document.interpret("[");
    m_document.setAxiom("+s1 [ +o1");
    ASSERT_EQ(m_document.iterate(), 0);
    EXPECT_EQ(m_document.turtle().current.note[Start], 0.25);
    EXPECT_EQ(m_document.turtle().current.note[Octave], 8 + OneTwelfth);
    EXPECT_EQ(m_document.turtle().depth(), 1u);
}

TEST_F(Iterate, EmptiesTheScoreEvenWhenNoWordMakesANote)
{
    m_document.setAxiom("x y");
    ASSERT_EQ(m_document.iterate(), 0);
    ASSERT_EQ(m_score->calls().size(), 1u);
    EXPECT_EQ(m_score->calls().front().id, RecordingScore::NoteCount);
}

TEST_F(Iterate, RescalesOnceAfterTheLastNoteWhenAutoRescaleIsOn)
{
    useWorkedExample(3);
    m_document.setAutoRescale(true);
    ASSERT_EQ(m_document.iterate(), 0);
    const auto& calls = m_score->calls();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls.back().id, RecordingScore::ScaleActualToTarget);
}

// Blank-separated words, empty words and empty replacements, by generation.
TEST_F(Iterate, WordsAndLinesFollowTheSplittingRule)
{
    const struct
    {
        const char* axiom;
        std::vector<CReplacementRule> rules;
        std::int32_t generations;
        const char* lastGeneration;
    } cases[] = {
        // An empty replacement makes its symbol vanish from the next generation.
        {"a b a", {{"b", ""}}, 1, "a\r\n\r\na\r\n"},
        {"a b a", {{"b", ""}}, 2, "a\r\na\r\n"},
        // A leading blank gives an empty word, written as an empty line.
        {" a", {}, 1, "\r\na\r\n"},
        {" a", {}, 2, "a\r\n"},
        {" a", {{"", "e"}}, 1, "e\r\na\r\n"},
        // A tab belongs to its word; blanks and tabs after a blank are skipped.
        {"a\tb  \tc", {{"a\tb", "x"}}, 1, "x\r\nc\r\n"},
        {"", {{"", "e"}}, 3, ""},
    };
    for (const auto& [axiom, rules, generations, lastGeneration] : cases) {
        m_document.lsystem().rules = rules;
        m_document.setAxiom(axiom);
        m_document.setIterationCount(generations);
        EXPECT_EQ(m_document.iterate(), 0) << axiom;
        EXPECT_EQ(readFile("Target.tmp"), lastGeneration) << '"' << axiom << '"';
    }
}

TEST_F(Iterate, RemovesASourceFileThatAnEarlierRunLeftBehind)
{
    test_support::writeFile("Source.tmp", "left behind");
    m_document.setAxiom("n");
    EXPECT_EQ(m_document.iterate(), 0);
    EXPECT_FALSE(fs::exists("Source.tmp"));
    EXPECT_EQ(m_score->notes().size(), 1u);
}

// Another Iterate holds the directory: the second reports the sharing
// violation and leaves the files and the score alone.
TEST_F(Iterate, ASecondIterateInTheSameDirectoryReportsASharingViolation)
{
    test_support::writeFile("Target.tmp", "first run");
    const int directory = ::open(".", O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(::flock(directory, LOCK_EX | LOCK_NB), 0);
    useWorkedExample(2);
    EXPECT_EQ(m_document.iterate(), 11);
    ::close(directory);

    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].text, "A sharing violation occurred while accessing Target.tmp.");
    EXPECT_EQ(messages()[0].caption, "Brevok");
    EXPECT_EQ(readFile("Target.tmp"), "first run");
    EXPECT_TRUE(m_score->calls().empty());

    EXPECT_EQ(m_document.iterate(), 0);
}

TEST_F(Iterate, WorkFilesThatCannotBeCreatedAreReportedWithTheirCause)
{
    // A symbolic link is not followed, so the file it names stays as it was.
    test_support::writeFile("victim", "precious");
    fs::create_symlink("victim", "Target.tmp");
    m_document.setAxiom("n");
    EXPECT_EQ(m_document.iterate(), 3);
    EXPECT_EQ(readFile("victim"), "precious");
    fs::remove("Target.tmp");

    fs::create_directory("Target.tmp");
    EXPECT_EQ(m_document.iterate(), 5);

    ASSERT_EQ(messages().size(), 2u);
    EXPECT_EQ(messages()[0].text, "Target.tmp contains an invalid path.");
    EXPECT_EQ(messages()[1].text, "Access to Target.tmp was denied.");
    EXPECT_TRUE(m_score->calls().empty());
}

// A "Source.tmp" that cannot be removed stands in the way of the rename,
// whose error number is the result, with no message. The run removes the
// "Target.tmp" it made and leaves the folder, which is not its own.
TEST_F(Iterate, AFailedRenameStopsTheRunWithItsErrorNumber)
{
    fs::create_directories("Source.tmp/inside");
    useWorkedExample(2);
    EXPECT_EQ(m_document.iterate(), EISDIR);
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(m_score->calls().empty());
    EXPECT_FALSE(fs::exists("Target.tmp"));
    EXPECT_TRUE(fs::exists("Source.tmp/inside"));
}

// The free space kept on the disk is a limit of Brevok's own, and the
// failure says so, with its value.
TEST_F(Iterate, StopsAtTheFreeDiskSpaceLimitAndNamesIt)
{
    WorkLimits limits;
    limits.minimumFreeDiskBytes = UINT64_MAX;
    m_document.setWorkLimits(limits);
    useWorkedExample(3);
    const automation::ExceptionInfo exception = failedIterate();
    EXPECT_EQ(exception.code, WorkLimitReached::Code);
    EXPECT_EQ(
        exception.description,
        "Iterate reached the limit of 17592186044416 MB kept free on the disk of Target.tmp.");
    EXPECT_TRUE(m_score->calls().empty());
}

TEST_F(Iterate, StopsAtTheNotesPerRunLimitAndNamesIt)
{
    WorkLimits limits;
    limits.maximumNotesPerRun = 2;
    m_document.setWorkLimits(limits);
    useWorkedExample(3);
    const automation::ExceptionInfo exception = failedIterate();
    EXPECT_EQ(exception.code, WorkLimitReached::Code);
    EXPECT_EQ(exception.description, "Iterate reached the limit of 2 notes in one run.");
    EXPECT_EQ(m_score->notes().size(), 2u);

    // The cap counts one run, and single words outside a run are not counted.
    useWorkedExample(2);
    EXPECT_EQ(m_document.iterate(), 0);
    for (int i = 0; i < 3; ++i)
        m_document.interpret("n");
}

// The rule that doubles its text every generation ends by the limit on one
// generation, long before the disk or the generations run out.
TEST_F(Iterate, AnExplodingRuleSetStopsAtTheGenerationLimitAndNamesIt)
{
    WorkLimits limits;
    limits.maximumGenerationBytes = std::uint64_t{1} << 20;
    m_document.setWorkLimits(limits);
    m_document.setAxiom("A");
    m_document.setReplacementRule("A", "n A A");
    m_document.setIterationCount(40);
    const automation::ExceptionInfo exception = failedIterate();
    EXPECT_EQ(exception.code, WorkLimitReached::Code);
    EXPECT_EQ(exception.description, "Iterate reached the limit of 1 MB in one generation.");
    EXPECT_TRUE(m_score->calls().empty());
    EXPECT_FALSE(fs::exists("Target.tmp"));
    EXPECT_FALSE(fs::exists("Source.tmp"));
}

// The limit holds for each generation on its own, the axiom included; the
// worked example's generations hold 1, 9, 17 and 25 bytes.
TEST_F(Iterate, TheGenerationLimitBoundsEachGenerationAndNotTheRun)
{
    const struct
    {
        std::int32_t generations;
        std::uint64_t limit;
        bool reached;
    } cases[] = {
        {3, 25, false},
        {3, 24, true},
        {0, 1, false},
        {0, 0, true},
    };
    for (const auto& [generations, limit, reached] : cases) {
        WorkLimits limits;
        limits.maximumGenerationBytes = limit;
        m_document.setWorkLimits(limits);
        useWorkedExample(generations);
        if (reached)
            EXPECT_THROW(m_document.iterate(), WorkLimitReached) << limit;
        else
            EXPECT_EQ(m_document.iterate(), 0) << limit;
        EXPECT_EQ(fs::exists("Target.tmp"), !reached) << limit;
    }
}

// Whatever ends a run early, a limit in the rewriting or the interpretation,
// a stop or a failure of the score, leaves no work file: they would hold a
// partial generation that nothing can use.
TEST_F(Iterate, ARunThatEndsEarlyLeavesNoWorkFile)
{
    const struct
    {
        const char* ending;
        std::function<void(WorkLimits&)> limit;
    } cases[] = {
        {"notes", [](WorkLimits& limits) { limits.maximumNotesPerRun = 1; }},
        {"stack", [](WorkLimits& limits) { limits.maximumTurtleStackDepth = 0; }},
        {"disk", [](WorkLimits& limits) { limits.minimumFreeDiskBytes = UINT64_MAX; }},
        {"generation", [](WorkLimits& limits) { limits.maximumGenerationBytes = 20; }},
    };
    m_document.setAxiom("a");
    m_document.setReplacementRule("a", "[ n ] n +s1 a");
    m_document.setIterationCount(3);
    for (const auto& [ending, limit] : cases) {
        WorkLimits limits;
        limit(limits);
        m_document.setWorkLimits(limits);
        EXPECT_THROW(m_document.iterate(), WorkLimitReached) << ending;
        EXPECT_TRUE(fs::is_empty(m_directory.path())) << ending;
    }
    m_document.setWorkLimits(WorkLimits());

    framework::requestCancellation();
    EXPECT_THROW(m_document.iterate(), framework::WorkCancelled);
    framework::clearCancellation();
    EXPECT_TRUE(fs::is_empty(m_directory.path()));

    m_score->fail(RecordingScore::NoteAdd);
    EXPECT_ANY_THROW(m_document.iterate());
    EXPECT_TRUE(fs::is_empty(m_directory.path()));
}

// A window whose thread runs Iterate has its events let through while a
// long run goes on, and a stop asked for there ends the run at its next word.
TEST_F(Iterate, AStopAskedForWhileTheWindowsEventsComeThroughEndsTheRun)
{
    int pumps = 0;
    m_document.setEventPump([&pumps] {
        ++pumps;
        framework::requestCancellation();
    });
    useWorkedExample(3);
    EXPECT_EQ(m_document.iterate(), 0);
    EXPECT_EQ(pumps, 0) << "a short run lets no events through";

    m_document.setAxiom("A");
    m_document.setReplacementRule("A", "n A A");
    m_document.setIterationCount(40);
    EXPECT_THROW(m_document.iterate(), framework::WorkCancelled);
    framework::clearCancellation();
    EXPECT_EQ(pumps, 1);
    EXPECT_TRUE(fs::is_empty(m_directory.path()));
}
