/*
 * Tests how single words change the turtle: moves, assignments, step scaling, turns in a plane of
 * two dimensions, transposition and set-type words, and saving and restoring on a bounded stack.
 * Words run either through interpretWord on a fresh TurtleState or through a CBrevokic document
 * whose score records each note sent. The document tests set up set types and limits before the
 * words run.
 */
#include "brevok_test_support.h"
#include "brevokic.h"
#include "turtle_interpreter.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

using namespace morvane;
using namespace morvane::brevok;

namespace {

// A stack limit far above the depth any word list here saves.
constexpr std::size_t AnyDepth = 100;

// Applies the words in order to one fresh state, expecting interpretWord to return false for each,
// and returns the current turtle.
CLinTurtle afterWords(std::initializer_list<std::string_view> words, const LSystem& lsystem = {})
{
    TurtleState state;
    for (const std::string_view word : words)
        EXPECT_FALSE(interpretWord(word, state, lsystem, AnyDepth)) << word;
    return state.current;
}

// Words given to a document whose score records the notes it receives.
class TurtleNotes : public ::testing::Test
{
protected:
    std::vector<std::vector<double>> notesOf(std::initializer_list<std::string> words)
    {
        for (const std::string& word : words)
            m_document.interpret(word);
        return m_score->notes();
    }

    // Members initialise in declaration order, so the score exists before the document shares it,
    // and m_document binds only after m_held holds the document.
    test_support::RecordingScore* m_score = new test_support::RecordingScore;
    automation::Ref<CBrevokic> m_held = automation::Ref<CBrevokic>::share(
        new CBrevokic(automation::Ref<automation::Dispatch>::share(m_score)));
    CBrevokic& m_document = *m_held;
};

using Notes = std::vector<std::vector<double>>;

} // namespace

// Each word applied to the reset turtle, and what it changes.
TEST(TurtleWords, ChangeTheTurtleAsTheirCommandSays)
{
    const auto unchanged = [](CLinTurtle&) {};
    // Defaults read off these cases: steps of 1 instrument, 0.25 start, 0.5 length, one twelfth
    // octave, 60 decibels and 0 pan, with the heading along Start; so +m1 adds 0.25 to Start,
    // -d0.5 takes 30 from 60 and +p1 moves nothing.
    const struct
    {
        const char* word;
        std::function<void(CLinTurtle&)> change;
    } cases[] = {
        {"+m1", [](CLinTurtle& t) { t.note[Start] = 0.25; }},
        {"-m2", [](CLinTurtle& t) { t.note[Start] = -0.5; }},
        {"+s2", [](CLinTurtle& t) { t.note[Start] = 0.5; }},
        {"-i1", [](CLinTurtle& t) { t.note[Instrument] = 0; }},
        {"+l1", [](CLinTurtle& t) { t.note[Length] = 1; }},
        {"+o3", [](CLinTurtle& t) { t.note[Octave] = 8 + OneTwelfth * 3; }},
        {"-d0.5", [](CLinTurtle& t) { t.note[Decibels] = 30; }},
        {"+p1", unchanged},
        {"ao8.5", [](CLinTurtle& t) { t.note[Octave] = 8.5; }},
        {"ap-1", [](CLinTurtle& t) { t.note[Pan] = -1; }},
        {"ai", [](CLinTurtle& t) { t.note[Instrument] = 0; }},
        {"*s0.5", [](CLinTurtle& t) { t.step[Start] = 0.125; }},
        {"/d4", [](CLinTurtle& t) { t.step[Decibels] = 15; }},
        {"/l0", [](CLinTurtle& t) { t.step[Length] = std::numeric_limits<double>::infinity(); }},
        {"**2", [](CLinTurtle& t) { t.step = {2, 0.5, 1, 2 * OneTwelfth, 120, 0}; }},
        {"//4", [](CLinTurtle& t) { t.step = {0.25, 0.0625, 0.125, OneTwelfth / 4, 15, 0}; }},
        {"+S2", [](CLinTurtle& t) { t.setTransposition = 2; }},
        {"-S2", [](CLinTurtle& t) { t.setTransposition = -2; }},
        {"*S3", unchanged},
        {"aS5", [](CLinTurtle& t) { t.setTransposition = 5; }},
        {"mSmajor", [](CLinTurtle& t) { t.setTypeName = "major"; }},
        {"mS a b", [](CLinTurtle& t) { t.setTypeName = " a b"; }},
        // Only the first two characters make the command; the rest is read
        // as a plain decimal number after leading white space, 0 without one.
        {"+s 3", [](CLinTurtle& t) { t.note[Start] = 0.75; }},
        {"+s3abc", [](CLinTurtle& t) { t.note[Start] = 0.75; }},
        {"+s.5", [](CLinTurtle& t) { t.note[Start] = 0.125; }},
        {"+s-2", [](CLinTurtle& t) { t.note[Start] = -0.5; }},
        {"+s+2", [](CLinTurtle& t) { t.note[Start] = 0.5; }},
        {"+s1e1", [](CLinTurtle& t) { t.note[Start] = 2.5; }},
        {"+s1e", [](CLinTurtle& t) { t.note[Start] = 0.25; }},
        {"+s1,5", [](CLinTurtle& t) { t.note[Start] = 0.25; }},
        {"+sx", unchanged},
        {"+s0x10", unchanged},
        {"+sinf", unchanged},
        {"+snan", unchanged},
        {"+s1e999", unchanged},
        // No command: case matters, and n, [ and ] stand alone.
        {"+x1", unchanged},
        {"N", unchanged},
        {"n5", unchanged},
        {"[[", unchanged},
        {"ss1", unchanged},
        {"m+1", unchanged},
        {"+M1", unchanged},
        {"", unchanged},
        {"+", unchanged},
    };
    for (const auto& [word, change] : cases) {
        CLinTurtle expected;
        change(expected);
        EXPECT_EQ(afterWords({word}), expected) << word;
    }
}

TEST(TurtleWords, TurnTheHeadingInThePlaneOfTwoDimensions)
{
    const CLinTurtle quarterTurn = afterWords({"is0.25"});
    EXPECT_EQ(quarterTurn.direction[Instrument], -1);
    EXPECT_NEAR(quarterTurn.direction[Start], 0, 1e-15);
    // is0.25 leaves the heading at -1 on Instrument, so +m1 takes the instrument from 1, by one
    // step of 1, to 0.
    EXPECT_NEAR(afterWords({"is0.25", "+m1"}).note[Instrument], 0, 1e-15);
    EXPECT_EQ(afterWords({"si0.25"}).direction[Instrument], 1);

    // Turning keeps the heading's length; AB and BA turn in opposite senses.
    const CLinTurtle turned = afterWords({"so0.1", "op0.3", "pd0.7", "di0.45"});
    double length = 0;
    for (const double component : turned.direction)
        length += component * component;
    EXPECT_NEAR(length, 1, 1e-12);
    const CLinTurtle there = afterWords({"sl0.1"});
    // lo0.3 and ol0.3 turn the Length and Octave plane by equal amounts in opposite senses; the
    // nonzero Length part checked below makes sure they acted on the heading.
    const CLinTurtle back = afterWords({"sl0.1", "lo0.3", "ol0.3"});
    for (std::size_t k = 0; k < DimensionCount; ++k)
        EXPECT_NEAR(back.direction[k], there.direction[k], 1e-15) << k;
    EXPECT_NE(there.direction[Length], 0);
}

TEST(TurtleWords, PushAndPopRestoreTheWholeTurtle)
{
    // The matching ] undoes everything set inside it: note, step, transposition, set type and
    // heading.
    EXPECT_EQ(afterWords({"[", "+s1", "*o2", "aS3", "mSx", "is0.1", "]"}), CLinTurtle());
    // Nothing saved: the turtle stays as it is.
    CLinTurtle moved;
    moved.note[Start] = 0.25;
    EXPECT_EQ(afterWords({"+s1", "]"}), moved);
    // The inner [ ] restores an unchanged turtle, the outer ] undoes the first +s1, and only the
    // last +s1 remains.
    EXPECT_EQ(afterWords({"[", "+s1", "[", "]", "]", "+s1"}), moved);
}

TEST(TurtleWords, SavingPastTheStackLimitFailsWithTheLimitReached)
{
    TurtleState state;
    const LSystem lsystem;
    // With a limit of 2, two turtles are saved; the third [ throws WorkLimitReached and leaves the
    // depth at 2.
    interpretWord("[", state, lsystem, 2);
    interpretWord("[", state, lsystem, 2);
    EXPECT_THROW(interpretWord("[", state, lsystem, 2), WorkLimitReached);
    EXPECT_EQ(state.depth(), 2u);
}

TEST(TurtleWords, SplitOctaveKeepsTheSignInTheFraction)
{
    const struct
    {
        double y, whole, fraction;
    } cases[] = {
        {8.25, 8, 0.25},
        {-0.25, 0, -0.25},
        {-1.5, -1, -0.5},
        {3e10 + 0.5, 3e10, 0.5},
    };
    // -1.5 splits into -1 and -0.5, not -2 and 0.5; 3e10 + 0.5 shows the whole part is not held to
    // 32-bit integers.
    for (const auto& [y, whole, fraction] : cases) {
        const OctaveParts parts = SplitOctave(y);
        EXPECT_EQ(parts.whole, whole) << y;
        EXPECT_EQ(parts.fraction, fraction) << y;
    }
}

TEST_F(TurtleNotes, NoteWordSendsTheTurtlesPointAndLeavesTheTurtle)
{
    // Each n sends the note vector, default {1, 0, 0.5, 8, 60, 0}; N is no command, and +s1 moves
    // Start to 0.25 for the third note.
    EXPECT_EQ(notesOf({"n", "n", "+s1", "N", "n"}),
              (Notes{{1, 0, 0.5, 8, 60, 0}, {1, 0, 0.5, 8, 60, 0}, {1, 0.25, 0.5, 8, 60, 0}}));
    EXPECT_EQ(m_document.turtle().current.note[Start], 0.25);
}

TEST_F(TurtleNotes, SetTypeMapsTheFractionOfTheOctave)
{
    m_document.setPitchClassTransformation("major", 3, 4);
    // With major, fraction 0.25 is pitch class 3, mapped to 4, giving 8 + 4/12; -0.25 splits into
    // 0 and -0.25 and maps to -4/12; mS with no name drops the set type again.
    const Notes notes = notesOf({"ao8.25", "n", "mSmajor", "n", "ao-0.25", "n", "mS", "n"});
    ASSERT_EQ(notes.size(), 4u);
    EXPECT_EQ(notes[0][Octave], 8.25);
    EXPECT_EQ(notes[1][Octave], 4 * OneTwelfth + 8);
    EXPECT_EQ(notes[2][Octave], -4 * OneTwelfth);
    EXPECT_EQ(notes[3][Octave], -0.25);
}

TEST_F(TurtleNotes, TranspositionShiftsTheSetTypesPitchClasses)
{
    m_document.setPitchClassTransformation("major", 3, 4);
    // Without a set type the transposition is taken out and put back.
    // With one, 8.5 less 3 semitones is 8.25: pitch class 3, mapped to 4,
    // and the 3 semitones added back.
    // A set type no one has maps every fraction to 0.
    const Notes notes = notesOf({"aS3", "ao8.5", "n", "mSmajor", "n", "mSnone", "ao8.7", "n"});
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0][Octave], 8.5);
    EXPECT_DOUBLE_EQ(notes[1][Octave], 8.5 + OneTwelfth);
    // 8.7 less 3 semitones is 8.45: whole 8, fraction mapped to 0, and 0.25 added back gives 8.25.
    EXPECT_DOUBLE_EQ(notes[2][Octave], 8.25);
}

TEST_F(TurtleNotes, AnOctaveThatIsNoFiniteNumberIsSentAsItIs)
{
    m_document.setPitchClassTransformation("major", 3, 4);
    // /o0 makes the octave step infinite, so +o1 moves the octave to infinity; both it and 1e300
    // come out as set, though major is active.
    const Notes notes = notesOf({"mSmajor", "/o0", "+o1", "n", "ao1e300", "n"});
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0][Octave], std::numeric_limits<double>::infinity());
    EXPECT_EQ(notes[1][Octave], 1e300);
}

TEST_F(TurtleNotes, AutomationCallersAreToldWhichLimitTheStackReached)
{
    WorkLimits limits;
    limits.maximumTurtleStackDepth = 1;
    m_document.setWorkLimits(limits);
    std::vector<automation::Variant> word{automation::Variant("[")};
    automation::ExceptionInfo exception;
    // Invoked as dispatch id 9 with one word: at a limit of 1 the first [ succeeds and the second
    // fails as an exception naming the limit.
    const automation::DispId interpret = 9;
    EXPECT_EQ(m_document.invoke(interpret, automation::InvokeMethod, word, nullptr, &exception),
              automation::hresult::Ok);
    EXPECT_EQ(m_document.invoke(interpret, automation::InvokeMethod, word, nullptr, &exception),
              automation::hresult::Exception);
    EXPECT_EQ(exception.code, WorkLimitReached::Code);
    EXPECT_EQ(exception.description, "The turtle stack reached the limit of 1 saved turtles.");
}
