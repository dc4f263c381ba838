#include "model/scaling.h"

#include <gtest/gtest.h>

using namespace morvane::palvero;

namespace {

ScoreData scoreWith(std::initializer_list<CNote> notes)
{
    ScoreData score;
    score.initialize(0);
    score.notes = notes;
    return score;
}

} // namespace

TEST(Scaling, ActualToTargetSpansTheTargetAndMovesConstantsToItsMinimum)
{
    ScoreData score = scoreWith(
        {CNote(1, 0, 1, 7, 60, -0.5), CNote(1, 5, 2, 8, 70, -0.5), CNote(1, 10, 3, 9, 80, -0.5)});
    scaleActualToTarget(score);
    EXPECT_EQ(score.notes[0].start(), 0);
    EXPECT_EQ(score.notes[1].start(), 120);
    EXPECT_EQ(score.notes[2].start(), 240);
    for (const CNote& note : score.notes) {
        EXPECT_EQ(note.instrument(), 1); // no spread: moved to the target minimum 1
        EXPECT_EQ(note.pan(), -0.25);
    }
    EXPECT_EQ(score.actualMinimum.start(), 0);
    EXPECT_EQ(score.actualRange.start(), 240);
}

TEST(Scaling, FindActualOfConstantPanAndOfAnEmptyScore)
{
    ScoreData score = scoreWith({CNote(1, 0, 1, 7, 60, -0.5), CNote(2, 1, 1, 7, 60, -0.5)});
    scaleFindActual(score);
    EXPECT_EQ(score.actualMinimum.pan(), -0.5);
    EXPECT_EQ(score.actualRange.pan(), 0.0);

    ScoreData empty = scoreWith({});
    scaleActualToTarget(empty);
    EXPECT_EQ(empty.actualMinimum.octave(), 3.4028234663852886e+38);
    EXPECT_EQ(empty.actualRange.octave(), -6.805646932770577e+38);
}

TEST(Scaling, NegativeTargetRangeReversesTheOrder)
{
    ScoreData score = scoreWith({CNote(1, 0, 1, 7, 60, 0), CNote(1, 1, 1, 9, 60, 0)});
    score.targetMinimum.setOctave(10);
    score.targetRange.setOctave(-2);
    scaleActualToTarget(score);
    EXPECT_EQ(score.notes[0].octave(), 10);
    EXPECT_EQ(score.notes[1].octave(), 8);
}

TEST(Scaling, TargetToActualThenActualToTargetKeepsTheNotes)
{
    ScoreData score = scoreWith({CNote(1, 0.3, 1, 7.1, 61, 0.2), CNote(3, 1.7, 2.5, 9.3, 72, -0.4),
                                 CNote(2, 4.1, 0.5, 8.2, 66, 0.9)});
    const ScoreData before = score;
    scaleFindActual(score);
    scaleTargetToActual(score);
    scaleActualToTarget(score);
    for (std::size_t i = 0; i < score.notes.size(); ++i)
        for (std::int64_t d = 0; d < 6; ++d)
            EXPECT_NEAR(score.notes[i].pField(d), before.notes[i].pField(d), 1e-12);
}

TEST(Scaling, ExtraPFieldsAndSpecialNotesStay)
{
    ScoreData score = scoreWith({CNote(1, 0, 1, 7, 60, 0), CNote(2, 3, 4, 9, 80, 1)});
    score.notes[0].setPField(6, 0.75);
    score.specialNotes = "i 9 0 1";
    scaleActualToTarget(score);
    EXPECT_EQ(score.notes[0].pField(6), 0.75);
    EXPECT_EQ(score.specialNotes, "i 9 0 1");
}

TEST(Scaling, ShortNotesAreRescaledAsZerosFilledIn)
{
    ScoreData score = scoreWith({CNote(1, 0, 1, 7, 60, 0), CNote()});
    score.notes[1].setText("2 4");
    scaleActualToTarget(score);
    EXPECT_EQ(score.notes[1].pFieldCount(), 6u);
    EXPECT_EQ(score.notes[1].start(), 240);
}
