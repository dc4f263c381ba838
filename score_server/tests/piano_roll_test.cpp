#include "automation/ref.h"
#include "score.h"
#include "window/piano_roll.h"

#include <gtest/gtest.h>
#include <limits>
#include <set>
#include <utility>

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

// The columns of a row that a note took: notes alone have red 128.
std::set<int> noteColumns(const QImage& image, int row)
{
    std::set<int> columns;
    for (int x = 0; x < image.width(); ++x)
        if (qRed(image.pixel(x, row)) == 128)
            columns.insert(x);
    return columns;
}

std::set<int> columnRange(int from, int to)
{
    std::set<int> columns;
    for (int x = from; x < to; ++x)
        columns.insert(x);
    return columns;
}

} // namespace

// Four notes on 40 × 21 pixels, worked out by hand. Instruments 1 to 3;
// times from 0 to the latest end, 20 s: 2 pixels a second; octaves 8 to 10
// on rows 20 to 0: 10 rows an octave; 60 to 80 decibels.
TEST(PianoRoll, DrawsGridOctaveLinesAndNotesOfASmallScore)
{
    ScoreData score = scoreWith({
        CNote(1, 0, 5, 8.0, 60, 0),    // the lowest pitch: the last row
        CNote(3, 10, 10, 10.0, 80, 0), // highest instrument and loudness: 255 and 255
        CNote(2, 15, 5, 9.3, 70, 0),   // tempered to 9.25: 12.5 rows up
        CNote(1, 5, 5, 8.5, 60, 0),    // lowest instrument and loudness: 0x000080
    });
    const QImage expected = picture(40, 21,
                                    {
                                        {20, 0, 40, Red},  // octave 8
                                        {10, 0, 40, Teal}, // octave 9
                                        {0, 0, 40, Teal},  // octave 10
                                        {20, 0, 10, qRgb(128, 0, 0)},
                                        {0, 20, 40, qRgb(128, 255, 255)},
                                        {8, 30, 40, qRgb(128, 127, 127)},
                                        {15, 10, 20, qRgb(128, 0, 0)},
                                    },
                                    {0, 20});
    expectSamePixels(renderPianoRoll(score, 40, 21), expected);
    // The display computed the actual extent, as every paint does.
    EXPECT_EQ(score.actualRange.start(), 15);
    EXPECT_EQ(score.actualMinimum.octave(), 8);
}

// The example duet on 60 × 21 pixels: times 0 to 3 s, 20 pixels a second;
// octaves 7 to 9, 10 rows an octave; instruments 1 and 2, 66 to 74
// decibels. Its lowest note, the Pluck at octave 7, lies on the last row and
// its last two notes reach the last column.
TEST(PianoRoll, DrawsEveryNoteOfTheExampleDuet)
{
    const auto duet = morvane::automation::Ref<CScore>::share(new CScore);
    ASSERT_EQ(duet->importFile(MORVANE_EXAMPLES_DIR "/duet.osc"), 0);
    ASSERT_EQ(duet->noteCount(), 5);
    const QImage expected = picture(60, 21,
                                    {
                                        {20, 0, 60, Teal},               // octave 7
                                        {10, 0, 60, Red},                // octave 8
                                        {0, 0, 60, Teal},                // octave 9
                                        {10, 0, 10, qRgb(128, 0, 127)},  // 8, 70 dB
                                        {8, 10, 20, qRgb(128, 0, 191)},  // 8.25, 72 dB
                                        {5, 20, 30, qRgb(128, 0, 255)},  // 8.583, 74 dB
                                        {20, 30, 60, qRgb(128, 255, 0)}, // the Pluck
                                        {0, 30, 60, qRgb(128, 0, 63)},   // 9, 68 dB
                                    },
                                    {0});
    expectSamePixels(renderPianoRoll(duet->data(), 60, 21), expected);
}

// Every note lies inside the picture whole, from its first pixel to its
// last: at the lowest pitch, at the latest end, and where tempering puts it
// below its stored pitch.
TEST(PianoRoll, EveryNoteIsDrawnWhole)
{
    const struct
    {
        const char* name;
        ScoreData score;
        int height;
        std::vector<std::pair<int, std::set<int>>> rows; // row and its note columns
    } cases[] = {
        // Times 0 to 15 s on 40 pixels: 8/3 pixels a second.
        {"at the lowest pitch",
         scoreWith({CNote(1, 0, 10, 7.5, 60, 0), CNote(2, 5, 10, 9, 80, 0)}),
         20,
         {{19, columnRange(0, 26)}, {0, columnRange(13, 40)}}},
        // Starts 0, 5 and 10, all 10 s long: times 0 to 20 s.
        {"of one length",
         scoreWith(
             {CNote(1, 0, 10, 7, 60, 0), CNote(1, 5, 10, 8, 60, 0), CNote(1, 10, 10, 9, 60, 0)}),
         21,
         {{20, columnRange(0, 20)}, {10, columnRange(10, 30)}, {0, columnRange(20, 40)}}},
        {"tempered below its pitch",
         scoreWith({CNote(1, 0, 10, 8.04, 60, 0), CNote(1, 5, 10, 9, 60, 0)}),
         20,
         {{19, columnRange(0, 26)}, {0, columnRange(13, 40)}}},
    };
    for (const auto& entry : cases) {
        ScoreData score = entry.score;
        const QImage image = renderPianoRoll(score, 40, entry.height);
        ASSERT_FALSE(image.isNull()) << entry.name;
        for (const auto& [row, columns] : entry.rows)
            EXPECT_EQ(noteColumns(image, row), columns) << entry.name << ", row " << row;
    }
}

// The loudest note of the highest instrument takes 255 in both channels,
// also where a 255th of the range has no exact binary form (25, 29, 50, 100)
// and beside notes whose instrument or loudness is not finite, which do not
// widen the ranges.
TEST(PianoRoll, TheTopOfEachColourRangeGives255)
{
    const double infinity = std::numeric_limits<double>::infinity();
    for (const double range : {25.0, 29.0, 50.0, 100.0}) {
        ScoreData score =
            scoreWith({CNote(1, 0, 10, 7, 20, 0), CNote(1 + range, 10, 20, 9, 20 + range, 0),
                       CNote(1, 10, 20, 8, infinity, 0), CNote(infinity, 10, 20, 8, 20, 0)});
        const QImage image = renderPianoRoll(score, 40, 20);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.pixel(30, 0), qRgb(128, 255, 255)) << range;
    }
}

// Notes drawn later cover the ones before them wherever they overlap, also
// where a note is painted between two of another colour.
TEST(PianoRoll, LaterNotesCoverEarlierOnes)
{
    // Times 0 to 40 s on 40 pixels; octaves 7 to 9 on rows 19 to 0, 9.5 rows
    // an octave, so that octave 8.5 lies on row 19 - 14 = 5.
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
// A large score is read in slices on several threads: the extremes, each
// in another slice, are found all the same, and notes with a value that is
// not finite are left out in every slice.
TEST(PianoRoll, TheExtentOfALargeScoreIsFoundInEverySlice)
{
    constexpr std::size_t Count = 3 * (std::size_t{1} << 18) + 100;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    NoteList notes;
    notes.reserve(Count);
    for (std::size_t i = 0; i < Count; ++i)
        notes.emplace_back(1, 10, 1, 8, 60, 0);
    notes[5] = CNote(1, -3, 1, 8, 60, 0);
    notes[7] = CNote(9, 10, 1, 8, 90, 0);
    notes[Count / 4] = CNote(1, -1e9, 1, 8, nan, 0);
    notes[Count / 3] = CNote(1, 10, 1, std::numeric_limits<double>::infinity(), 60, 0);
    notes[Count / 2] = CNote(1, 50, 100, 8, 60, 0);
    notes[Count - 5] = CNote(1, 10, 1, 11, 60, 0);
    notes[Count - 1] = CNote(0.5, 10, 1, 5.5, 30, 0);

    const DrawnExtent extent = drawnExtentOf(notes);
    EXPECT_EQ(extent.count, Count - 2);
    EXPECT_EQ(extent.firstStart, -3);
    EXPECT_EQ(extent.lastTime, 150);
    EXPECT_EQ(extent.longestNote, 100);
    EXPECT_EQ(extent.lowestOctave, 5.5);
    EXPECT_EQ(extent.highestOctave, 11);
    EXPECT_EQ(extent.lowestInstrument, 0.5);
    EXPECT_EQ(extent.highestInstrument, 9);
    EXPECT_EQ(extent.lowestDecibels, 30);
    EXPECT_EQ(extent.highestDecibels, 90);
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
    const QImage image = renderPianoRoll(score, 40, 21);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixel(35, 7), qRgb(128, 127, 127)); // 13 rows up
    EXPECT_EQ(image.pixel(35, 8), Black);               // where 9.25 would lie
}

TEST(PianoRoll, ScoresWithNothingToDrawShowThePlainBackground)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    ScoreData none = scoreWith({});
    EXPECT_TRUE(renderPianoRoll(none, 40, 20).isNull());
    ScoreData notFinite =
        scoreWith({CNote(1, infinity, 1, 8, 60, 0), CNote(1, 0, 1, nan, 60, 0),
                   CNote(1, 1e308, 1e308, 8, 60, 0), CNote(1, 0, 1, 8, -infinity, 0)});
    EXPECT_TRUE(renderPianoRoll(notFinite, 40, 20).isNull());
    ScoreData drawable = scoreWith({CNote(1, 0, 1, 7, 60, 0), CNote(1, 5, 1, 9, 60, 0)});
    EXPECT_TRUE(renderPianoRoll(drawable, 0, 20).isNull());
    EXPECT_TRUE(renderPianoRoll(drawable, 40, -1).isNull());
}

// Notes of one pitch lie on the middle row, in the middle of the octave
// around it; notes of one start and no length span the whole width, with
// the first grid column alone.
TEST(PianoRoll, NotesWithoutSpreadAreDrawnOnTheMiddleRowOrAcrossTheWidth)
{
    ScoreData untemperedSpread =
        scoreWith({CNote(1, 0, 1, 8, 60, 0), CNote(2, 0, 1, 8 + 1e-8, 70, 0)});
    untemperedSpread.useEqualTemperament = 0;
    const struct
    {
        const char* name;
        ScoreData score;
        QImage expected;
    } cases[] = {
        // Times 0 to 7 s on 40 pixels; octaves 7.5 to 8.5 on rows 20 to 0.
        {"one pitch", scoreWith({CNote(1, 0, 1, 8, 60, 0), CNote(2, 5, 2, 8, 70, 0)}),
         picture(40, 21,
                 {{10, 0, 40, Red}, {10, 0, 5, qRgb(128, 0, 0)}, {10, 28, 40, qRgb(128, 255, 255)}},
                 {0})},
        {"pitches closer than epsilon", untemperedSpread,
         picture(40, 21, {{10, 0, 40, Red}, {10, 0, 40, qRgb(128, 255, 255)}}, {0})},
        // Octaves 7 to 9 on rows 20 to 0.
        {"one start, no length", scoreWith({CNote(1, 3, 0, 7, 60, 0), CNote(1, 3, 0, 9, 70, 0)}),
         picture(40, 21,
                 {{20, 0, 40, Teal},
                  {10, 0, 40, Red},
                  {0, 0, 40, Teal},
                  {20, 0, 40, qRgb(128, 0, 0)},
                  {0, 0, 40, qRgb(128, 0, 255)}},
                 {0})},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        ScoreData score = entry.score;
        expectSamePixels(renderPianoRoll(score, 40, 21), entry.expected);
    }
}

TEST(PianoRoll, TimeGridColumnsEveryTenSecondsFromTheFirstColumn)
{
    const struct
    {
        double lastEnd;
        std::set<int> columns;
    } cases[] = {
        {5, {0}},              // a span below 10 has only the first column
        {30, {0, 13, 26}},     // 10 and 20 s of 30 s on 40 pixels
        {40, {0, 10, 20, 30}}, // the column at 40 s is past the end
    };
    for (const auto& entry : cases) {
        ScoreData score =
            scoreWith({CNote(1, 0, 1, 7, 60, 0), CNote(1, entry.lastEnd - 1, 1, 9, 60, 0)});
        const QImage image = renderPianoRoll(score, 40, 20);
        // Row 5 lies between the octave lines at rows 19, 10 and 0.
        EXPECT_EQ(tealColumns(image, 5), entry.columns) << entry.lastEnd;
    }
}

TEST(PianoRoll, OnlyTheLineOfOctaveEightIsRed)
{
    // Octaves 6.5 to 9.5 on rows 30 to 0: the line of octave 6 falls below
    // the picture, those of 7, 8 and 9 lie 5, 15 and 25 rows up.
    ScoreData score = scoreWith({CNote(1, 0, 0, 6.5, 60, 0), CNote(1, 20, 0, 9.5, 60, 0)});
    const QImage image = renderPianoRoll(score, 40, 31);
    ASSERT_FALSE(image.isNull());
    for (int y = 0; y < 31; ++y) {
        const QRgb expected = y == 15 ? Red : (y == 25 || y == 5) ? Teal : Black;
        EXPECT_EQ(image.pixel(5, y), expected) << "row " << y;
    }
}

// A note too short to reach from one column into the next, of no length or
// of a negative length takes the pixel where it starts.
TEST(PianoRoll, NotesShorterThanAPixelTakeOne)
{
    // Times 0 to 40 s on 40 pixels; octave 8.5 lies on row 5.
    ScoreData score = scoreWith({CNote(1, 0, 1, 7, 60, 0), CNote(1, 39, 1, 9, 60, 0),
                                 CNote(1, 12.2, 0.5, 8.5, 60, 0), CNote(1, 25, 0, 8.5, 60, 0),
                                 CNote(1, 33, -3, 8.5, 60, 0)});
    const QImage image = renderPianoRoll(score, 40, 20);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(noteColumns(image, 5), (std::set<int>{12, 25, 33}));
    // Notes of no length at the first and the last time.
    ScoreData ends = scoreWith({CNote(1, 0, 0, 7, 60, 0), CNote(1, 10, 0, 9, 60, 0)});
    const QImage endsImage = renderPianoRoll(ends, 40, 20);
    EXPECT_EQ(noteColumns(endsImage, 19), (std::set<int>{0}));
    EXPECT_EQ(noteColumns(endsImage, 0), (std::set<int>{39}));
}

TEST(PianoRoll, ExtremeValuesNeitherHangNorDrawOutside)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();

    // Starts where adding ten seconds changes nothing; adding one second to
    // the last start neither, so its end is 1024 s after the first start.
    ScoreData far = scoreWith({CNote(1, 1e18, 1, 7, 60, 0), CNote(1, 1e18 + 1024, 1, 9, 60, 0)});
    const QImage farImage = renderPianoRoll(far, 400, 20);
    ASSERT_FALSE(farImage.isNull());
    EXPECT_EQ(tealColumns(farImage, 5).size(), 103u); // 10 s of 1024 s on 400 pixels

    // Columns and octave lines far denser than pixels fill the whole bitmap
    // between the two notes, which take a pixel each in opposite corners;
    // times and pitches whose differences are beyond a double still map.
    for (const double extreme : {1e300, 1.7e308}) {
        ScoreData dense = scoreWith(
            {CNote(1, -extreme, 1, -extreme, 60, 0), CNote(1, extreme, 0, extreme, 60, 0)});
        const QImage denseImage = renderPianoRoll(dense, 40, 20);
        ASSERT_FALSE(denseImage.isNull()) << extreme;
        EXPECT_EQ(noteColumns(denseImage, 19), (std::set<int>{0})) << extreme;
        EXPECT_EQ(noteColumns(denseImage, 0), (std::set<int>{39})) << extreme;
        for (int y = 1; y < 19; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(denseImage.pixel(x, y), Teal) << extreme << " at " << x << ", " << y;
    }

    // Notes with a value that is not finite are left out of the extent and
    // of the picture: times 0 to 30 s on 40 pixels.
    ScoreData odd = scoreWith({CNote(1, 0, 10, 7, 60, 0), CNote(1, 20, 10, 9, 60, 0),
                               CNote(nan, 5, 10, 8.5, 60, 0), CNote(1, 5, 10, 8.5, infinity, 0),
                               CNote(1, 5, nan, 8.5, 60, 0), CNote(1, infinity, 1, 8.5, 60, 0),
                               CNote(1, 5, 1, -infinity, 60, 0)});
    const QImage oddImage = renderPianoRoll(odd, 40, 20);
    ASSERT_FALSE(oddImage.isNull());
    EXPECT_EQ(tealColumns(oddImage, 5), (std::set<int>{0, 13, 26}));
    EXPECT_TRUE(noteColumns(oddImage, 5).empty());

    // A denormal instrument range and an enormous picture request stay defined.
    ScoreData tiny = scoreWith({CNote(0, 0, 1, 7, 60, 0), CNote(5e-324, 10, 11, 9, 60, 0)});
    EXPECT_EQ(renderPianoRoll(tiny, 40, 20).pixel(25, 0), qRgb(128, 255, 0));
    EXPECT_TRUE(renderPianoRoll(tiny, 2000000000, 2000000000).isNull());
}
