#include "window/piano_roll.h"

#include <gtest/gtest.h>
#include <limits>
#include <set>

using namespace morvane::palvero;

namespace {

const QRgb Black = qRgb(0, 0, 0);
const QRgb Teal = qRgb(0, 128, 128);
const QRgb Red = qRgb(255, 0, 0);

ScoreData scoreWith(std::initializer_list<CNote> notes)
{
    ScoreData score;
    score.initialize(0);
    score.notes = notes;
    return score;
}

// A picture described as spans of rows, drawn in order, later over earlier.
struct Span
{
    int row;
    int from;
    int to; // one past the last column
    QRgb colour;
};

QImage picture(int width, int height, std::initializer_list<Span> spans, std::set<int> columns)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Black);
    for (int x : columns)
        for (int y = 0; y < height; ++y)
            image.setPixel(x, y, Teal);
    for (const Span& span : spans)
        for (int x = span.from; x < span.to; ++x)
            image.setPixel(x, span.row, span.colour);
    return image;
}

void expectSamePixels(const QImage& actual, const QImage& expected)
{
    ASSERT_FALSE(actual.isNull());
    ASSERT_EQ(actual.size(), expected.size());
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            ASSERT_EQ(actual.pixel(x, y), expected.pixel(x, y)) << "at x " << x << ", y " << y;
}

std::set<int> tealColumns(const QImage& image, int row)
{
    std::set<int> columns;
    for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, row) == Teal)
            columns.insert(x);
    return columns;
}

} // namespace

// Four notes on 40 × 20 pixels, worked out by hand. Instruments 1 to 3,
// starts 0 to 15, lengths 5 to 10: time span 15 + 5 = 20 s, 2 pixels a
// second; octaves 8 to 10: 10 pixels an octave; 60 to 80 decibels.
TEST(PianoRoll, DrawsGridOctaveLinesAndNotesOfASmallScore)
{
    ScoreData score = scoreWith({
        CNote(1, 0, 5, 8.0, 60, 0),    // the lowest pitch: on the bottom edge, outside
        CNote(3, 10, 10, 10.0, 80, 0), // highest instrument and loudness: 255 and 255
        CNote(2, 15, 5, 9.3, 70, 0),   // tempered to 9.25: 12.5 pixels up
        CNote(1, 5, 5, 8.5, 60, 0),    // lowest instrument and loudness: 0x000080
    });
    const QImage expected = picture(40, 20,
                                    {
                                        {19, 0, 40, Red},  // octave 8, on the bottom edge
                                        {10, 0, 40, Teal}, // octave 9
                                        {0, 0, 40, Teal},  // octave 10
                                        {0, 20, 40, qRgb(128, 255, 255)},
                                        {8, 30, 40, qRgb(128, 127, 127)},
                                        {15, 10, 20, qRgb(128, 0, 0)},
                                    },
                                    {0, 20});
    expectSamePixels(renderPianoRoll(score, 40, 20), expected);
    // The display computed the actual extent, as every paint does.
    EXPECT_EQ(score.actualRange.start(), 15);
    EXPECT_EQ(score.actualMinimum.octave(), 8);
}

// The loudest note of the highest instrument takes 255 in both channels,
// also where a 255th of the range has no exact binary form (25, 29, 50, 100).
TEST(PianoRoll, TheTopOfEachColourRangeGives255)
{
    for (const double range : {25.0, 29.0, 50.0, 100.0}) {
        ScoreData score =
            scoreWith({CNote(1, 0, 10, 7, 20, 0), CNote(1 + range, 10, 20, 9, 20 + range, 0)});
        const QImage image = renderPianoRoll(score, 40, 20);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.pixel(30, 0), qRgb(128, 255, 255)) << range;
    }
}

// Notes drawn later cover the ones before them wherever they overlap, also
// where a note is painted between two of another colour.
TEST(PianoRoll, LaterNotesCoverEarlierOnes)
{
    // Starts 0 to 30, lengths 10 to 20: span 40 s on 40 pixels; octaves 7 to
    // 9 on 20 rows, so that octave 8.5 lies on row 5.
    ScoreData score = scoreWith({
        CNote(1, 0, 10, 7, 60, 0), CNote(1, 30, 10, 9, 80, 0),
        CNote(1, 2, 20, 8.5, 60, 0),  // columns 2 to 21
        CNote(2, 8, 15, 8.5, 70, 0),  // columns 8 to 22, over the first
        CNote(1, 11, 10, 8.5, 60, 0), // columns 11 to 20, over the second
        CNote(2, 20, 10, 8.5, 70, 0), // columns 20 to 29, over the third
    });
    const QImage image = renderPianoRoll(score, 40, 20);
    ASSERT_FALSE(image.isNull());
    const QRgb first = qRgb(128, 0, 0);
    const QRgb second = qRgb(128, 255, 127);
    for (int x = 0; x < 40; ++x) {
        const QRgb expected = x == 0 || x == 30   ? Teal
                              : x >= 2 && x < 8   ? first
                              : x >= 8 && x < 11  ? second
                              : x >= 11 && x < 20 ? first
                              : x >= 20 && x < 30 ? second
                                                  : Black;
        EXPECT_EQ(image.pixel(x, 5), expected) << "column " << x;
    }
}

// A paint of a strip of columns, which finds its notes through the index by
// start, draws that strip as the whole picture does, also after the notes
// changed.
TEST(PianoRoll, AStripShowsWhatTheWholePictureShowsThere)
{
    ScoreData score;
    score.initialize(0);
    std::uint32_t state = 7;
    const auto next = [&state](double low, double high) {
        state = state * 1664525u + 1013904223u;
        return low + (high - low) * (state >> 8) / double(1u << 24);
    };
    for (int i = 0; i < 3000; ++i)
        score.notes.emplace_back(next(1, 5), next(0, 100), next(0, 8), next(6, 9), next(40, 80), 0);

    PianoRoll pianoRoll;
    for (int change = 0; change < 2; ++change) {
        const QImage whole = renderPianoRoll(score, 300, 120);
        for (const auto& [first, end] : {std::pair{0, 10}, {37, 120}, {150, 151}, {290, 300}}) {
            const QImage& strip = pianoRoll.render(score, 300, 120, first, end);
            ASSERT_FALSE(strip.isNull());
            for (int y = 0; y < 120; ++y)
                for (int x = first; x < end; ++x)
                    ASSERT_EQ(strip.pixel(x, y), whole.pixel(x, y))
                        << "at x " << x << ", y " << y << " after " << change << " changes";
        }
        score.notes[1234].setStart(50);
        score.notes.erase(score.notes.begin() + 17);
    }
}

TEST(PianoRoll, UntemperedPitchIsDrawnAsStored)
{
    ScoreData score = scoreWith(
        {CNote(1, 0, 5, 8.0, 60, 0), CNote(3, 10, 10, 10.0, 80, 0), CNote(2, 15, 5, 9.3, 70, 0)});
    score.useEqualTemperament = 0;
    const QImage image = renderPianoRoll(score, 40, 20);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixel(35, 7), qRgb(128, 127, 127)); // 13 pixels up
    EXPECT_EQ(image.pixel(35, 8), Black);
}

TEST(PianoRoll, ScoresWithNothingToSpreadShowThePlainBackground)
{
    const struct
    {
        const char* name;
        ScoreData score;
    } cases[] = {
        {"no notes", scoreWith({})},
        {"one octave", scoreWith({CNote(1, 0, 1, 8, 60, 0), CNote(2, 5, 2, 8, 70, 0)})},
        {"no time span", scoreWith({CNote(1, 3, 1, 7, 60, 0), CNote(1, 3, 1, 9, 60, 0)})},
        {"spread below epsilon",
         scoreWith({CNote(1, 0, 1, 8, 60, 0), CNote(1, 0, 1, 8 + 1e-8, 60, 0)})},
        {"infinite span",
         scoreWith({CNote(1, 0, 1, 7, 60, 0),
                    CNote(1, std::numeric_limits<double>::infinity(), 1, 9, 60, 0)})},
    };
    for (const auto& entry : cases) {
        ScoreData score = entry.score;
        EXPECT_TRUE(renderPianoRoll(score, 40, 20).isNull()) << entry.name;
    }
    ScoreData drawable = scoreWith({CNote(1, 0, 1, 7, 60, 0), CNote(1, 5, 1, 9, 60, 0)});
    EXPECT_TRUE(renderPianoRoll(drawable, 0, 20).isNull());
    EXPECT_TRUE(renderPianoRoll(drawable, 40, -1).isNull());
}

TEST(PianoRoll, TimeGridColumnsEveryTenSecondsFromTheFirstColumn)
{
    const struct
    {
        double lastStart;
        std::set<int> columns;
    } cases[] = {
        {4, {0}},              // a span below 10 has only the first column
        {30, {0, 13, 26}},     // 10 and 20 s of 30 s on 40 pixels
        {40, {0, 10, 20, 30}}, // the column at 40 s is past the end
    };
    for (const auto& entry : cases) {
        ScoreData score =
            scoreWith({CNote(1, 0, 1, 7, 60, 0), CNote(1, entry.lastStart, 1, 9, 60, 0)});
        const QImage image = renderPianoRoll(score, 40, 20);
        // Row 5 lies between the octave lines at rows 20 (drawn on 19), 10 and 0.
        EXPECT_EQ(tealColumns(image, 5), entry.columns) << entry.lastStart;
    }
}

TEST(PianoRoll, OnlyTheLineOfOctaveEightIsRed)
{
    // Octaves 6.5 to 9.5 on 30 rows: the line of octave 6 falls below the
    // bitmap, those of 7, 8 and 9 lie 5, 15 and 25 pixels up.
    ScoreData score = scoreWith({CNote(1, 0, 0, 6.5, 60, 0), CNote(1, 20, 0, 9.5, 60, 0)});
    const QImage image = renderPianoRoll(score, 40, 30);
    ASSERT_FALSE(image.isNull());
    for (int y = 0; y < 30; ++y) {
        const QRgb expected = y == 15 ? Red : (y == 25 || y == 5) ? Teal : Black;
        EXPECT_EQ(image.pixel(5, y), expected) << "row " << y;
    }
}

TEST(PianoRoll, NotesTooShortForOnePixelDrawNothing)
{
    // Span 40 s on 40 pixels: the third note lies within one pixel, the fourth has no length.
    ScoreData score = scoreWith({CNote(1, 0, 1, 7, 60, 0), CNote(1, 39, 1, 9, 60, 0),
                                 CNote(1, 12.2, 0.5, 8.5, 60, 0), CNote(1, 25, 0, 8.5, 60, 0)});
    const QImage image = renderPianoRoll(score, 40, 20);
    ASSERT_FALSE(image.isNull());
    for (int x = 0; x < 40; ++x)
        EXPECT_NE(qRed(image.pixel(x, 5)), 128) << "column " << x;
}

// Pixels outside the bitmap are not drawn, nor moved onto its edge: a note
// at the lowest pitch lies just below the last row, one that starts where
// the time span ends just right of the last column, and a note tempered
// below the lowest pitch further down.
TEST(PianoRoll, NotesOnTheEdgesOfTheExtentAreLeftOutside)
{
    const struct
    {
        const char* name;
        ScoreData score;
        int x;
        int y; // where the note would have been moved to
    } cases[] = {
        {"lowest pitch", scoreWith({CNote(1, 0, 10, 7.5, 60, 0), CNote(1, 5, 10, 9, 60, 0)}), 5,
         19},
        // All lengths alike: the time span ends where the last note starts.
        {"starting at the end", scoreWith({CNote(1, 0, 2, 7.5, 60, 0), CNote(2, 20, 2, 9, 80, 0)}),
         39, 0},
        {"tempered below", scoreWith({CNote(1, 0, 10, 8.04, 60, 0), CNote(1, 5, 10, 9, 60, 0)}), 5,
         19},
    };
    for (const auto& entry : cases) {
        ScoreData score = entry.score;
        const QImage image = renderPianoRoll(score, 40, 20);
        ASSERT_FALSE(image.isNull()) << entry.name;
        EXPECT_NE(qRed(image.pixel(entry.x, entry.y)), 128) << entry.name;
    }
}

TEST(PianoRoll, ExtremeValuesNeitherHangNorDrawOutside)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();

    // Starts where adding ten seconds changes nothing.
    ScoreData far = scoreWith({CNote(1, 1e18, 1, 7, 60, 0), CNote(1, 1e18 + 1024, 1, 9, 60, 0)});
    const QImage farImage = renderPianoRoll(far, 400, 20);
    ASSERT_FALSE(farImage.isNull());
    EXPECT_EQ(tealColumns(farImage, 5).size(), 103u); // 10 s of 1024 s on 400 pixels

    // Columns and octave lines far denser than pixels fill the whole bitmap.
    ScoreData dense = scoreWith({CNote(1, 0, 1, -1e300, 60, 0), CNote(1, 1e300, 1, 1e300, 60, 0)});
    const QImage denseImage = renderPianoRoll(dense, 40, 20);
    ASSERT_FALSE(denseImage.isNull());
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(qGreen(denseImage.pixel(x, y)), 128) << x << ", " << y;

    // Non-finite notes are left out of the extent and of the picture.
    ScoreData odd = scoreWith({CNote(1, 0, 10, 7, 60, 0), CNote(1, 20, 10, 9, 60, 0),
                               CNote(nan, 5, 10, 8.5, 60, 0), CNote(1, 5, 10, 8.5, infinity, 0),
                               CNote(1, 5, nan, 8.5, 60, 0)});
    const QImage oddImage = renderPianoRoll(odd, 40, 20);
    ASSERT_FALSE(oddImage.isNull());
    EXPECT_EQ(tealColumns(oddImage, 5), (std::set<int>{0, 20}));
    for (int x = 0; x < 40; ++x)
        EXPECT_NE(qRed(oddImage.pixel(x, 5)), 128);

    // A denormal instrument range and an enormous picture request stay defined.
    ScoreData tiny = scoreWith({CNote(0, 0, 1, 7, 60, 0), CNote(5e-324, 10, 11, 9, 60, 0)});
    EXPECT_EQ(renderPianoRoll(tiny, 40, 20).pixel(25, 0), qRgb(128, 255, 0));
    EXPECT_TRUE(renderPianoRoll(tiny, 2000000000, 2000000000).isNull());
}
