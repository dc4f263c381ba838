/*
 * Tests how an image becomes notes: colour to HSV, hue to instrument, row to octave and brightness
 * to decibels. It also tests translateToNotes, which scans columns left to right, keeps a limited
 * number of voices and emits a note when a voice ends. The translate helper gathers each note as
 * six numbers (instrument, start, length, octave, decibels, pan), each progress report as a pair
 * of (columns done, notes so far), and the count the function returns. Expected loudness comes
 * from decibels(), the sum of the red, green and blue values scaled so that 765 maps to 78.
 */
#include "glimvarn_test_support.h"
#include "hsv.h"
#include "score_translation.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace morvane::glimvarn;
using test_support::Canvas;
using test_support::rgb;

namespace {

using Note = std::vector<double>;

struct Translation
{
    std::vector<Note> notes;
    std::vector<std::pair<std::int32_t, std::int32_t>> progress;
    std::int32_t returned = 0;
};

// Runs translateToNotes with sinks that only record, so a test can check notes, progress and the
// returned count together.
Translation translate(const Canvas& canvas, ScoreTranslationSettings settings)
{
    Translation result;
    result.returned = translateToNotes(
        canvas.pixels(), settings,
        [&](const CNoteRecord& n) {
            result.notes.push_back({n.instrument, n.start, n.length, n.octave, n.decibels, n.pan});
        },
        [&](std::int32_t columns, std::int32_t notes) {
            result.progress.emplace_back(columns, notes);
        });
    return result;
}

// The arguments are in ScoreTranslationSettings order: voices, instruments, divisions, duration in
// seconds.
ScoreTranslationSettings settings(std::int32_t voices, std::int32_t instruments, double divisions,
                                  double duration)
{
    return {voices, instruments, divisions, duration};
}

// Expected loudness: red 255 gives 255 / 765 * 78 = 26, and white 765 gives 78.
double decibels(int sum)
{
    return sum / 765.0 * 78.0;
}

void expectNotes(const std::vector<Note>& actual, const std::vector<Note>& expected)
{
    // The sizes are asserted first, so the loop below never indexes past either list.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        for (std::size_t field = 0; field < 6; ++field)
            EXPECT_NEAR(actual[i][field], expected[i][field], 1e-9)
                << "note " << i << " field " << field;
}

} // namespace

TEST(RgbToHsv, HexconeHueSaturationAndValue)
{
    struct Case
    {
        int red, green, blue;
        double hue, saturation, value;
    };
    // Hue is in degrees, saturation runs from 0 to 1 and value is the largest channel from 0 to
    // 255. Greys, black included, get hue 0 and saturation 0. {100, 50, 50} gives saturation (100
    // − 50) / 100 = 0.5.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0},
        {128, 128, 128, 0, 0, 128},
        {255, 0, 0, 0, 1, 255},
        {255, 255, 0, 60, 1, 255},
        {0, 255, 0, 120, 1, 255},
        {0, 255, 255, 180, 1, 255},
        {0, 0, 255, 240, 1, 255},
        {255, 0, 255, 300, 1, 255},
        {255, 128, 0, 128.0 / 255 * 60, 1, 255},
        // just short of red the long way round
        {255, 0, 1, 360 - 60.0 / 255, 1, 255},
        {100, 50, 50, 0, 0.5, 100},
    };
    for (const Case& c : cases) {
        const Hsv hsv = rgbToHsv(c.red, c.green, c.blue);
        EXPECT_NEAR(hsv.hue, c.hue, 1e-9) << c.red << ',' << c.green << ',' << c.blue;
        EXPECT_NEAR(hsv.saturation, c.saturation, 1e-12)
            << c.red << ',' << c.green << ',' << c.blue;
        EXPECT_EQ(hsv.value, c.value);
    }
    // Red is the lowest byte of a colour value, blue the third.
    EXPECT_EQ(colorrefToHsv(0x0000FFFF).hue, 60.0);
    EXPECT_EQ(colorrefToHsv(0x00FF0000).hue, 240.0);
}

TEST(ScoreTranslation, HueChoosesTheInstrument)
{
    struct Case
    {
        double hue;
        std::int32_t instruments;
        double instrument;
    };
    // For a positive count, the cases fit truncating hue / (360 / instruments) and adding 1. With
    // 4 instruments, 270 / 90 = 3 gives instrument 4, and 359.76 stays at 4. A count of 0 gives 1,
    // and −2 gives 0.
    const Case cases[] = {
        {60, 6, 2}, // yellow among six
        {0, 6, 1},  // red and grey
        {90, 4, 2}, {180, 4, 3}, {270, 4, 4}, {360 - 60.0 / 255, 4, 4}, {180, 0, 1}, {180, -2, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(instrumentOfHue(c.hue, c.instruments), c.instrument)
            << c.hue << " among " << c.instruments;
}

TEST(ScoreTranslation, RowsGiveOctavesFromTwelveDownToSix)
{
    // Seven rows on a grid of 12 land exactly on the octaves.
    for (std::int32_t row = 0; row < 7; ++row)
        EXPECT_EQ(octaveOfRow(row, 7, 12.0), 12.0 - row) << row;

    // Row 3 of 8 spans 6 octaves over 7 steps: 12 − 18/7 ≈ 9.4286.
    const double unrounded = 12.0 - 6.0 * 3.0 / 7.0;
    EXPECT_DOUBLE_EQ(octaveOfRow(3, 8, 0.0), unrounded);
    // On a grid of 12, 9.4286 * 12 ≈ 113.14 rounds to 113, giving 113/12. A negative grid rounds
    // the same way.
    EXPECT_DOUBLE_EQ(octaveOfRow(3, 8, 12.0), 113.0 / 12.0);
    EXPECT_DOUBLE_EQ(octaveOfRow(3, 8, -12.0), 113.0 / 12.0);
    // Row 1 of 13 is half an octave down, 11.5, which already lies on the grid.
    EXPECT_DOUBLE_EQ(octaveOfRow(1, 13, 12.0), 11.5);
    // Either zero, and grids no step number can express, leave the pitch alone.
    for (const double divisions : {-0.0, 1e300, -1e300, std::numeric_limits<double>::infinity(),
                                   std::numeric_limits<double>::quiet_NaN()})
        EXPECT_DOUBLE_EQ(octaveOfRow(3, 8, divisions), unrounded) << divisions;
    // One row is the top row.
    EXPECT_EQ(octaveOfRow(0, 1, 12.0), 12.0);
    // With a single row there is no gap between rows to divide by, and the row stays at octave 12
    // with or without a grid.
    EXPECT_EQ(octaveOfRow(0, 1, 0.0), 12.0);
}

TEST(ScoreTranslation, BrightnessGivesTheLoudness)
{
    EXPECT_EQ(decibelsOf(0, 0, 0), 0.0);
    // White lands a hair below 78, between 77.999999 and 78.
    EXPECT_LT(decibelsOf(255, 255, 255), 78.0);
    EXPECT_GT(decibelsOf(255, 255, 255), 77.999999);
    EXPECT_NEAR(decibelsOf(255, 0, 0), 26.0, 1e-12);
}

TEST(ScoreTranslation, ABarBecomesOneNoteEndedByTheBlackAfterIt)
{
    // Blue (hue 240 among 4 instruments: 3) on row 2 of 7 (octave 10),
    // columns 10 to 19 of 100, the image lasting 100 s.
    Canvas canvas(100, 7);
    // Row 2 of 7 gives octave 12 − 6 * 2 / 6 = 10. Over 100 s and 100 columns each column lasts 1
    // s, so the note starts at 10 and lasts 10.
    canvas.bar(2, 10, 19, rgb(0, 0, 255));
    const Translation result = translate(canvas, settings(4, 4, 12.0, 100.0));
    expectNotes(result.notes, {{3, 10, 10, 10, decibels(255), 0}});
    EXPECT_EQ(result.returned, 1);

    // The counters after every column: the note is counted in column 21.
    ASSERT_EQ(result.progress.size(), 100u);
    // Column index 20 is the first black one. It ends the voice, so the note is counted in that
    // column's report, (21, 1), and not before.
    EXPECT_EQ(result.progress[19], std::make_pair(20, 0));
    EXPECT_EQ(result.progress[20], std::make_pair(21, 1));
    EXPECT_EQ(result.progress.back(), std::make_pair(100, 1));
}

TEST(ScoreTranslation, VoicesSoundingAtTheRightEdgeMakeNoNote)
{
    Canvas canvas(100, 7);
    // The bar runs to the last column and never meets black, so its voice produces no note.
    canvas.bar(2, 90, 99, rgb(0, 0, 255));
    EXPECT_TRUE(translate(canvas, settings(4, 4, 12.0, 100.0)).notes.empty());
}

TEST(ScoreTranslation, AHeldVoiceKeepsItsStartAndEndsWithItsLastLoudness)
{
    // Row 0 of 2: red at full brightness, then dimmer red (same hue), then
    // yellow, which is another instrument, then black.
    Canvas canvas(6, 2);
    // Columns 0 to 2 are one red voice that starts at 0 and lasts 3, taking the loudness of its
    // last, dimmer pixel. Yellow is instrument 2 of 6, so it starts a new note at 3 that lasts 2
    // and is ended by black at column 5.
    canvas.bar(0, 0, 1, rgb(255, 0, 0)).set(2, 0, rgb(128, 0, 0)).bar(0, 3, 4, rgb(255, 255, 0));
    const Translation result = translate(canvas, settings(4, 6, 12.0, 6.0));
    expectNotes(result.notes, {{1, 0, 3, 12, decibels(128), 0}, {2, 3, 2, 12, decibels(510), 0}});
}

TEST(ScoreTranslation, ThePixelsThatSoundAreTheLoudestAndTheUpperOnesAmongEquals)
{
    // Voices 2 and three equally bright greys in column 0: rows 0 and 1
    // sound. The notes come in the order of the kept voices, quieter first,
    // and between equals the lower row first.
    Canvas equals(2, 3);
    // Three rows give octaves 12, 9 and 6. With two voices, the upper rows 0 and 1 win the tie,
    // and row 1's note (octave 9) comes first.
    equals.set(0, 0, rgb(128, 128, 128))
        .set(0, 1, rgb(128, 128, 128))
        .set(0, 2, rgb(128, 128, 128));
    expectNotes(translate(equals, settings(2, 4, 12.0, 2.0)).notes,
                {{1, 0, 1, 9, decibels(384), 0}, {1, 0, 1, 12, decibels(384), 0}});

    // With one voice a louder pixel below takes the voice over, ending the
    // note above.
    Canvas louder(3, 3);
    // In column 1 the white pixel on row 2 outshines the grey on row 0 and takes the single voice.
    // The grey note ends at length 1, and the white one starts at 1 and is ended by black at
    // column 2.
    louder.bar(0, 0, 1, rgb(100, 100, 100)).set(1, 2, rgb(255, 255, 255));
    expectNotes(translate(louder, settings(1, 4, 12.0, 3.0)).notes,
                {{1, 0, 1, 12, decibels(300), 0}, {1, 1, 1, 6, decibels(765), 0}});
}

TEST(ScoreTranslation, TheVoiceCountIsBoundedByTheImageAndNeverNegative)
{
    Canvas canvas(2, 3);
    // One coloured pixel on each row of column 0, so at most three voices can sound.
    canvas.set(0, 0, rgb(255, 0, 0)).set(0, 1, rgb(0, 255, 0)).set(0, 2, rgb(0, 0, 255));
    struct Case
    {
        std::int32_t voices;
        std::size_t notes;
    };
    // Counts of zero or below give no notes, and counts above the three rows are capped at 3.
    for (const Case c : {Case{-5, 0}, Case{0, 0}, Case{2, 2}, Case{3, 3},
                         Case{std::numeric_limits<std::int32_t>::max(), 3}})
        EXPECT_EQ(translate(canvas, settings(c.voices, 4, 12.0, 2.0)).notes.size(), c.notes)
            << c.voices;
    // The voice count is clamped between 0 and the second argument.
    EXPECT_EQ(usableVoices(std::numeric_limits<std::int32_t>::max(), 2160), 2160);
    EXPECT_EQ(usableVoices(-1, 2160), 0);
}

TEST(ScoreTranslation, AnImageOneRowHighSoundsAtTheTopOctave)
{
    Canvas canvas(3, 1);
    // A single row sounds at octave 12. The white pixel starts at 1 and is ended by black at
    // column 2.
    canvas.set(1, 0, rgb(255, 255, 255));
    expectNotes(translate(canvas, settings(4, 4, 12.0, 3.0)).notes,
                {{1, 1, 1, 12, decibels(765), 0}});
}

TEST(ScoreTranslation, AnAllBlackImageGivesNoNotes)
{
    const Translation result = translate(Canvas(5, 4), settings(4, 4, 12.0, 240.0));
    EXPECT_TRUE(result.notes.empty());
    // Even with no notes, progress is reported once for every column.
    EXPECT_EQ(result.progress.size(), 5u);
}

TEST(ScoreTranslation, AFailingNoteSinkEndsTheTranslation)
{
    Canvas canvas(10, 1);
    // The note begun in column 0 reaches the sink when black column 1 ends it. The sink's
    // exception leaves translateToNotes before column 1's progress is reported, so the last count
    // seen is 1.
    canvas.set(0, 0, rgb(255, 0, 0)).set(2, 0, rgb(255, 0, 0));
    std::int32_t columns = 0;
    EXPECT_THROW(translateToNotes(
                     canvas.pixels(), ScoreTranslationSettings(),
                     [](const CNoteRecord&) { throw std::runtime_error("score gone"); },
                     [&](std::int32_t done, std::int32_t) { columns = done; }),
                 std::runtime_error);
    EXPECT_EQ(columns, 1);
}
