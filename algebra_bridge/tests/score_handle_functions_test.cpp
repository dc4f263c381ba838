/*
 * These tests drive ScoreHandleFunctions, which gives out integer handles from tlvCreate and runs
 * each tlv call on the score its handle names. The tests call the functions directly or through
 * callScoreFunction and externalFunctionTable, checking each row against bad handles. They check
 * the failure value for each answer kind, and how lists of reals become notes. They check how MIDI
 * programs are cut to 16 bits, and how saving and opening work. They also check that failures
 * inside the score show a catch-all message and answer -1, and what creation does when
 * registration fails or no score server exists.
 */
#include "automation/registry.h"
#include "model/external_call.h"
#include "model/external_function_table.h"
#include "model/score_handle_functions.h"
#include "score_fixture.h"

#include <cmath>
#include <limits>

using namespace morvane;
using namespace morvane::tolvane;
using morvane::tolvane::test_support::ScoreFixture;
namespace fs = std::filesystem;

namespace {

// The largest int32, used as a count or index that no allocation could satisfy.
constexpr std::int32_t Huge = std::numeric_limits<std::int32_t>::max();

// Arguments of a row's types, with the handle first.
std::vector<ArgumentValue> argumentsFor(const ExternalFunction& row, std::int32_t handle)
{
    // The handle goes in only when the row's first type is Integer; every later Integer gets 1, so
    // a row of Integer, Integer, Real gives {handle, 1, 1.0}.
    std::vector<ArgumentValue> arguments;
    for (ArgumentType type : row.argumentTypes) {
        switch (type) {
        case ArgumentType::Integer:
            arguments.emplace_back(arguments.empty() ? handle : std::int32_t{1});
            break;
        case ArgumentType::Real:
            arguments.emplace_back(1.0);
            break;
        case ArgumentType::String:
            // A fixed name lets the bad-handle test check afterwards that no save wrote this file.
            arguments.emplace_back(std::string("out.osc"));
            break;
        case ArgumentType::RealList:
            // Seven reals make exactly one note group, the same values the tests pass to
            // tlvAddNote.
            arguments.emplace_back(std::vector<double>{1, 0, 1, 8, 60, 0, 0});
            break;
        }
    }
    return arguments;
}

} // namespace

// Each test gets a ScoreHandleFunctions built with its default constructor; the last two tests
// build their own with a creation function instead.
class TolvaneScoreHandles : public ScoreFixture
{
protected:
    ScoreHandleFunctions m_functions;
};

TEST_F(TolvaneScoreHandles, EachCreationGivesItsOwnScoreUnderItsOwnName)
{
    // Handles are positive and distinct, and binding maps each back to its own score driver.
    const std::int32_t first = m_functions.tlvCreate("first.osc");
    const std::int32_t second = m_functions.tlvCreate("second.osc");
    EXPECT_GT(first, 0);
    EXPECT_GT(second, 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(filename(*m_functions.binding(first)), "first.osc");
    EXPECT_EQ(filename(*m_functions.binding(second)), "second.osc");

    // A note added to one score leaves the other's count at zero, so the two handles name separate
    // scores.
    m_functions.tlvAddNote(first, 1, 0, 1, 8, 60, 0, 0);
    EXPECT_EQ(m_functions.tlvGetNoteCount(first), 1);
    EXPECT_EQ(m_functions.tlvGetNoteCount(second), 0);
    EXPECT_TRUE(messageBoxes().empty());
}

// Handles that name nothing answer every function's failure value at once,
// show nothing and touch no score.
TEST_F(TolvaneScoreHandles, HandlesThatNameNoScoreAnswerTheFailureValueSilently)
{
    const std::int32_t live = m_functions.tlvCreate("live.osc");
    const std::int32_t destroyed = m_functions.tlvCreate("gone.osc");
    m_functions.tlvAddNote(live, 1, 0, 1, 8, 60, 0, 0);
    // Destroy answers 0 the first time and -1 once the handle is already gone.
    EXPECT_EQ(m_functions.tlvDestroy(destroyed), 0);
    EXPECT_EQ(m_functions.tlvDestroy(destroyed), -1);

    const auto table = externalFunctionTable();
    // The four handles cover zero, a negative value, a destroyed handle and a handle never issued.
    for (const std::int32_t handle : {0, -1, destroyed, live + 1000}) {
        // Row 0 is skipped: it is the creation row, which takes a file name rather than a handle.
        for (std::size_t index = 1; index < table.size(); ++index) {
            const Answer answer =
                callScoreFunction(m_functions, index, argumentsFor(table[index], handle));
            // The expected failure value follows the row's answer kind: -1 for Integer, -1.0 for
            // Real, and an empty Answer for None.
            switch (table[index].answer) {
            case AnswerKind::Integer:
                EXPECT_EQ(answer, Answer(std::int32_t{-1})) << table[index].name;
                break;
            case AnswerKind::Real:
                EXPECT_EQ(answer, Answer(-1.0)) << table[index].name;
                break;
            case AnswerKind::None:
                EXPECT_EQ(answer, Answer()) << table[index].name;
                break;
            }
        }
    }
    EXPECT_TRUE(messageBoxes().empty());
    // After every bad-handle call, the live score still has its note, no file was saved and
    // exactly one score is alive.
    EXPECT_EQ(m_functions.tlvGetNoteCount(live), 1);
    EXPECT_FALSE(fs::exists("out.osc"));
    EXPECT_EQ(m_functions.liveScoreCount(), 1u);
}

TEST_F(TolvaneScoreHandles, ScoreListsMakeOneNotePerGroupOfAtLeastSixReals)
{
    const std::int32_t score = m_functions.tlvCreate("list.osc");
    std::vector<double> fifteen;
    for (int i = 1; i <= 15; ++i)
        fifteen.push_back(i);
    // A note already present lets the first set show that tlvSetScoreList empties the score before
    // adding.
    m_functions.tlvAddNote(score, 9, 9, 9, 9, 9, 9, 9);

    // Notes come from groups of seven reals, each note keeping the group's first six: 15 = 7 + 7 +
    // 1, so two notes (1 to 6 and 8 to 13) and the single 15 is dropped.
    EXPECT_EQ(m_functions.tlvSetScoreList(score, fifteen), 0);
    ASSERT_EQ(m_functions.tlvGetNoteCount(score), 2) << "the score was emptied first";
    EXPECT_EQ(note(*m_functions.binding(score), 0), (std::array<double, 6>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(note(*m_functions.binding(score), 1), (std::array<double, 6>{8, 9, 10, 11, 12, 13}));

    const std::span<const double> thirteen(fifteen.data(), 13);
    // With 13 = 7 + 6 reals, a final group of only six still makes a note, so the count stays two.
    EXPECT_EQ(m_functions.tlvSetScoreList(score, thirteen), 0);
    EXPECT_EQ(m_functions.tlvGetNoteCount(score), 2);
    EXPECT_EQ(note(*m_functions.binding(score), 1), (std::array<double, 6>{8, 9, 10, 11, 12, 13}));

    // Empty and five-real lists answer 0 and add no note.
    EXPECT_EQ(m_functions.tlvAddScoreList(score, {}), 0);
    EXPECT_EQ(m_functions.tlvAddScoreList(score, std::span<const double>(fifteen.data(), 5)), 0);
    EXPECT_EQ(m_functions.tlvGetNoteCount(score), 2) << "fewer than six reals add nothing";
    EXPECT_EQ(m_functions.tlvAddScoreList(score, std::span<const double>(fifteen.data(), 7)), 0);
    EXPECT_EQ(m_functions.tlvGetNoteCount(score), 3) << "added after the notes already there";

    // Setting an empty list clears every note.
    EXPECT_EQ(m_functions.tlvSetScoreList(score, {}), 0);
    EXPECT_EQ(m_functions.tlvGetNoteCount(score), 0);
}

TEST_F(TolvaneScoreHandles, NotesKeepTheirSixFieldsWhateverTheHomogeneity)
{
    const std::int32_t score = m_functions.tlvCreate("notes.osc");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // tlvAddNote answers the new note count; the seventh argument is not one of the six fields
    // read back, so NaN does not disturb them.
    EXPECT_EQ(m_functions.tlvAddNote(score, 1, 0.5, 2, 8.25, 60, -1, nan), 1);
    // Setting zero-based index 2 on a one-note score grows it to three notes and answers that
    // count.
    EXPECT_EQ(m_functions.tlvSetNote(score, 2, 3, 1, 1, 9, 70, 1, 1e300), 3);
    EXPECT_EQ(note(*m_functions.binding(score), 0),
              (std::array<double, 6>{1, 0.5, 2, 8.25, 60, -1}));
    EXPECT_EQ(note(*m_functions.binding(score), 2), (std::array<double, 6>{3, 1, 1, 9, 70, 1}));
    // Setting the count to 1 drops the later notes and answers 0.
    EXPECT_EQ(m_functions.tlvSetNoteCount(score, 1), 0);
    EXPECT_EQ(m_functions.tlvGetNoteCount(score), 1);
}

TEST_F(TolvaneScoreHandles, InstrumentsTakeTheLowSixteenBitsOfTheMidiProgram)
{
    const std::int32_t score = m_functions.tlvCreate("instruments.osc");
    const struct
    {
        std::int32_t given;
        std::int16_t stored;
    } cases[] = {{73, 73}, {65537, 1}, {40000, -25536}, {-1, -1}, {Huge, -1}};
    std::int32_t count = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(m_functions.tlvAddInstrument(score, "Flute", "a1 oscili 1000, 440, 1", c.given),
                  ++count);
        EXPECT_EQ(midiProgram(*m_functions.binding(score), count - 1), c.stored) << c.given;
    }

    // Index count is one past the last instrument, so the set is refused with 0 rather than
    // appending.
    EXPECT_EQ(m_functions.tlvSetInstrument(score, count, "Oboe", "a1 oscili 900, 440, 1", 65604),
              0);
    EXPECT_EQ(m_functions.tlvGetInstrumentCount(score), count) << "refused: nothing added";
    // At index 0 the set answers 1 and stores 65604 - 65536 = 68.
    EXPECT_EQ(m_functions.tlvSetInstrument(score, 0, "Oboe", "a1 oscili 900, 440, 1", 65604), 1);
    EXPECT_EQ(midiProgram(*m_functions.binding(score), 0), 68);
    m_functions.tlvSetInstrumentCount(score, 2);
    EXPECT_EQ(m_functions.tlvGetInstrumentCount(score), 2);
    // With two instruments, an arrangement at index 3 answers 0.
    EXPECT_EQ(m_functions.tlvSetArrangement(score, 3, "Oboe"), 0);
}

TEST_F(TolvaneScoreHandles, OptionsAreSetAndReadBack)
{
    const std::int32_t score = m_functions.tlvCreate("options.osc");
    // Any nonzero value reads back as 1.
    m_functions.tlvSetUseEqualTemperament(score, 5);
    EXPECT_EQ(m_functions.tlvGetUseEqualTemperament(score), 1);
    m_functions.tlvSetUseEqualTemperament(score, 0);
    EXPECT_EQ(m_functions.tlvGetUseEqualTemperament(score), 0);
    m_functions.tlvSetDivisionsPerOctave(score, 19.5);
    EXPECT_EQ(m_functions.tlvGetDivisionsPerOctave(score), 19.5);
    m_functions.tlvSetFilename(score, "renamed.osc");
    EXPECT_EQ(filename(*m_functions.binding(score)), "renamed.osc");
    // Initialize puts divisions per octave back to 12.
    m_functions.tlvInitialize(score);
    EXPECT_EQ(m_functions.tlvGetDivisionsPerOctave(score), 12.0);
}

TEST_F(TolvaneScoreHandles, FilesAreWrittenAndReadByTheScore)
{
    const std::int32_t score = m_functions.tlvCreate("files.osc");
    m_functions.tlvAddNote(score, 1, 0, 1, 8, 60, 0, 0);
    m_functions.tlvAddNote(score, 2, 1, 1, 9, 70, 0, 0);

    EXPECT_EQ(m_functions.tlvSave(score, "saved.osc"), 0);
    EXPECT_TRUE(fs::exists("saved.osc"));
    // An unknown extension answers 0 and shows no message, but writes no file.
    EXPECT_EQ(m_functions.tlvSave(score, "saved.xyz"), 0);
    EXPECT_FALSE(fs::exists("saved.xyz")) << "an extension the score does not write";
    EXPECT_TRUE(messageBoxes().empty());

    const std::int32_t copy = m_functions.tlvCreate("copy.osc");
    EXPECT_EQ(m_functions.tlvOpen(copy, "saved.osc"), 0);
    EXPECT_EQ(m_functions.tlvGetNoteCount(copy), 2);
    // Importing the same saved file into a score that already holds its two notes leaves two, not
    // four.
    EXPECT_EQ(m_functions.tlvImport(copy, "saved.osc"), 0);
    EXPECT_EQ(m_functions.tlvGetNoteCount(copy), 2) << "an archive replaces the contents";
}

// A failure inside the score server is caught: the message, the failure
// value, and the bridge goes on.
TEST_F(TolvaneScoreHandles, FailuresOfTheScoreShowTheCatchAllMessage)
{
    const std::int32_t score = m_functions.tlvCreate("failing.osc");
    m_functions.tlvAddNote(score, 1, 0, 1, 8, 60, 0, 0);
    // The save into a folder that does not exist answers -1 and leaves the notes as they were.
    EXPECT_EQ(m_functions.tlvSave(score, "missing-folder/x.osc"), -1);
    EXPECT_EQ(m_functions.tlvGetNoteCount(score), 1);
    EXPECT_EQ(m_functions.tlvOpen(score, "missing.osc"), -1);
    const auto boxes = messageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    for (const auto& box : boxes) {
        EXPECT_EQ(box.text, "Unidentified exception in Tolvane...");
        EXPECT_EQ(box.caption, "Tolvane");
        EXPECT_EQ(box.buttons, framework::MessageBoxButtons::Ok);
    }
    // The count is read again after the failures so the last check shows the score still accepts
    // notes.
    const std::int32_t notes = m_functions.tlvGetNoteCount(score);
    EXPECT_EQ(m_functions.tlvAddNote(score, 1, 0, 1, 8, 60, 0, 0), notes + 1)
        << "the score serves on";
}

// Counts and indexes that no memory could hold end as allocation failures:
// the catch-all message and the failure value, the score as it was.
TEST_F(TolvaneScoreHandles, HugeCountsAndIndexesEndInTheAllocationFailurePath)
{
    const std::int32_t score = m_functions.tlvCreate("huge.osc");
    m_functions.tlvAddNote(score, 1, 0, 1, 8, 60, 0, 0);
    m_functions.tlvAddInstrument(score, "Flute", "a1 oscili 1000, 440, 1", 1);

    // Each of these four calls shows one catch-all box; the instrument count call's answer is not
    // checked.
    EXPECT_EQ(m_functions.tlvSetNoteCount(score, Huge), -1);
    EXPECT_EQ(m_functions.tlvSetNote(score, Huge, 1, 0, 1, 8, 60, 0, 0), -1);
    EXPECT_EQ(m_functions.tlvSetArrangement(score, Huge, "Flute"), -1);
    m_functions.tlvSetInstrumentCount(score, Huge);

    EXPECT_EQ(messageBoxes().size(), 4u);
    EXPECT_EQ(m_functions.tlvGetNoteCount(score), 1);
    EXPECT_EQ(m_functions.tlvGetInstrumentCount(score), 1);
    // A huge index in tlvSetInstrument is treated as outside the list and answers 0, not the
    // allocation failure.
    EXPECT_EQ(m_functions.tlvSetInstrument(score, Huge, "x", "y", 0), 0) << "outside: refused";
}

TEST_F(TolvaneScoreHandles, AFailedRegistrationAnswersNoHandleWithoutAMessage)
{
    // Creation here answers a failing result, so tlvCreate gives handle 0 with no box and raises
    // no quit request.
    ScoreHandleFunctions functions([] { return automation::hresult::Fail; });
    EXPECT_EQ(functions.tlvCreate("x.osc"), 0);
    EXPECT_TRUE(messageBoxes().empty());
    EXPECT_EQ(functions.liveScoreCount(), 0u);
    EXPECT_FALSE(framework::takeQuitRequest());
}

// No library to load and nothing registered: the creation-failure message,
// a quit request the bridge ignores, no handle; and the bridge goes on.
TEST_F(TolvaneScoreHandles, WithoutAScoreServerCreationReportsAndAnswersNoHandle)
{
    // Creation here yields no result at all, which reports the creation failure naming the
    // registry's default path.
    ScoreHandleFunctions functions([] { return std::nullopt; });
    EXPECT_EQ(functions.tlvCreate("x.osc"), 0);
    const auto boxes = messageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Could not create PALVERO.CSOUND object.\nCreating it from the "
                             "registry " +
                                 automation::Registry::defaultPath() +
                                 " failed: Invalid class string.\nYou may need to register "
                                 "PALVERO.DLL:\n\"morvane-register PALVERO.DLL\"");
    EXPECT_EQ(boxes[0].caption, "Tolvane");
    EXPECT_EQ(boxes[0].buttons, framework::MessageBoxButtons::Ok);
    EXPECT_EQ(framework::takeQuitRequest(), 0);
    EXPECT_EQ(functions.liveScoreCount(), 0u);

    // Any call on handle 0 afterwards answers -1 and adds no box.
    EXPECT_EQ(functions.tlvDoModal(0), -1);
    EXPECT_EQ(messageBoxes().size(), 1u);
}
