/*
 * Tests how a score's notes are scaled between their actual span and a target span.
 * scaleFindActual records the minimum and range of each of the first six p-fields in actualMinimum
 * and actualRange. scaleActualToTarget maps the notes from that span onto targetMinimum plus
 * targetRange, and scaleTargetToActual maps them back. scaleActualToTarget needs no earlier call
 * to scaleFindActual. The expected numbers rest on the targets that initialize(0) sets: a start
 * minimum of 0 and range of 240, an instrument minimum of 1 and a pan minimum of -0.25.
 */
#include "model/scaling.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <utility>

using namespace morvane::palvero;

namespace {

// Starts from initialize(0) so that the target minimum and range keep their defaults, then
// replaces all the notes.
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
    // Starts 0, 5 and 10 span 10, so start 5 maps to 0 + 5 / 10 * 240 = 120. Instrument and pan do
    // not vary, so there is no span to map and both go to their target minimum.
    scaleActualToTarget(score);
    EXPECT_EQ(score.notes[0].start(), 0);
    EXPECT_EQ(score.notes[1].start(), 120);
    EXPECT_EQ(score.notes[2].start(), 240);
    for (const CNote& note : score.notes) {
        EXPECT_EQ(note.instrument(), 1); // no spread: moved to the target minimum 1
        EXPECT_EQ(note.pan(), -0.25);
    }
    // Afterwards the actual fields describe the rescaled notes (start 0 to 240), not the notes
    // that were passed in.
    EXPECT_EQ(score.actualMinimum.start(), 0);
    EXPECT_EQ(score.actualRange.start(), 240);
}

TEST(Scaling, FindActualOfConstantPanAndOfAnEmptyScore)
{
    ScoreData score = scoreWith({CNote(1, 0, 1, 7, 60, -0.5), CNote(2, 1, 1, 7, 60, -0.5)});
    scaleFindActual(score);
    EXPECT_EQ(score.actualMinimum.pan(), -0.5);
    EXPECT_EQ(score.actualRange.pan(), 0.0);

    // With no notes the starting bounds are never replaced. The minimum stays
    // 3.4028234663852886e+38, and the range is the starting maximum minus that minimum:
    // -3.4028234663852886e+38 - 3.4028234663852886e+38.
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
    // Octaves 7 to 9 span 2. So 7 maps to 10 + 0 * -2 = 10 and 9 maps to 10 + 1 * -2 = 8: the
    // higher note ends up lower.
    scaleActualToTarget(score);
    EXPECT_EQ(score.notes[0].octave(), 10);
    EXPECT_EQ(score.notes[1].octave(), 8);
}

TEST(Scaling, TargetToActualThenActualToTargetKeepsTheNotes)
{
    ScoreData score = scoreWith({CNote(1, 0.3, 1, 7.1, 61, 0.2), CNote(3, 1.7, 2.5, 9.3, 72, -0.4),
                                 CNote(2, 4.1, 0.5, 8.2, 66, 0.9)});
    const ScoreData before = score;
    // Finding the actual span first gives scaleTargetToActual a span to map onto; mapping to the
    // target then undoes that, up to rounding.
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
    // The seventh p-field lies outside the six scaled dimensions and must come through unchanged,
    // as must the special notes text.
    score.notes[0].setPField(6, 0.75);
    score.specialNotes = "i 9 0 1";
    scaleActualToTarget(score);
    EXPECT_EQ(score.notes[0].pField(6), 0.75);
    EXPECT_EQ(score.specialNotes, "i 9 0 1");
}

TEST(Scaling, ShortNotesAreRescaledAsZerosFilledIn)
{
    ScoreData score = scoreWith({CNote(1, 0, 1, 7, 60, 0), CNote()});
    // The text gives only instrument 2 and start 4, and the other fields count as zero. Start 4 is
    // therefore the largest, maps to 240, and the note ends with six fields.
    score.notes[1].setText("2 4");
    scaleActualToTarget(score);
    EXPECT_EQ(score.notes[1].pFieldCount(), 6u);
    EXPECT_EQ(score.notes[1].start(), 240);
}

// A large score is read in slices on several threads; what it finds must be
// what one pass in note order finds: among equal values the last counts
// (which tells 0.0 from -0.0), a value that is not a number is never taken,
// and a note with fewer fields counts as zeros filled in.
TEST(Scaling, FindActualOfALargeScoreIsThatOfOnePassInOrder)
{
    // 798777 notes, three times 2^18 plus a remainder, so the count does not divide evenly into
    // blocks of 2^18; Count / 2 is 399388.
    constexpr std::size_t Count = 3 * (std::size_t{1} << 18) + 12345;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    ScoreData score;
    score.initialize(0);
    score.notes.reserve(Count);
    for (std::size_t i = 0; i < Count; ++i) {
        // wave runs over 0.0 to 99.9 in steps of 0.1, in an order that jumps about.
        const double wave = static_cast<double>((i * 7919) % 1000) / 10.0;
        // Instrument: not a number in the whole first half. Pan: 0.0, and
        // -0.0 in the last note only. Octave: an infinity in the middle.
        const double instrument = i < Count / 2 ? nan : wave;
        const double pan = i == Count - 1 ? -0.0 : 0.0;
        const double octave = i == Count / 2 ? std::numeric_limits<double>::infinity() : wave;
        score.notes.push_back(CNote(instrument, wave - 50.0, wave, octave, -wave, pan));
    }
    // A note of two fields with start 123 gives the largest start; its missing fields read as
    // zero.
    score.notes[Count - 2] = CNote();
    score.notes[Count - 2].resizePFields(2);
    score.notes[Count - 2].setPField(1, 123.0);

    std::array<double, CNote::DimensionCount> minimum;
    std::array<double, CNote::DimensionCount> maximum;
    // The reference pass starts from these bounds, the same ones the empty score reports. With <=
    // a later equal value replaces an earlier one, and a NaN fails both tests.
    minimum.fill(3.4028234663852886e+38);
    maximum.fill(-3.4028234663852886e+38);
    for (const CNote& note : std::as_const(score.notes))
        for (std::size_t d = 0; d < CNote::DimensionCount; ++d) {
            const double value = note.pField(static_cast<std::int64_t>(d));
            if (value <= minimum[d])
                minimum[d] = value;
            if (maximum[d] <= value)
                maximum[d] = value;
        }

    scaleFindActual(score);
    for (std::size_t d = 0; d < CNote::DimensionCount; ++d) {
        SCOPED_TRACE(d);
        const double foundMinimum = score.actualMinimum.pField(static_cast<std::int64_t>(d));
        const double foundRange = score.actualRange.pField(static_cast<std::int64_t>(d));
        EXPECT_EQ(foundMinimum, minimum[d]);
        // EXPECT_EQ counts 0.0 and -0.0 as equal, so the sign is compared on its own.
        EXPECT_EQ(std::signbit(foundMinimum), std::signbit(minimum[d]));
        // NaN never equals itself, so a NaN range is matched with isnan instead.
        EXPECT_EQ(std::isnan(foundRange), std::isnan(maximum[d] - minimum[d]));
        if (!std::isnan(foundRange)) {
            EXPECT_EQ(foundRange, maximum[d] - minimum[d]);
        }
    }
    // Only the last note has pan -0.0, and it wins because it comes last among equals.
    EXPECT_TRUE(std::signbit(score.actualMinimum.pan()));
    EXPECT_EQ(score.actualMinimum.start(), -50.0);
    // The start spans from -50.0 (wave 0) up to 123 (the short note), so the range is 123 - -50 =
    // 173.
    EXPECT_EQ(score.actualRange.start(), 173.0);
}
