#include "ads_encoder.h"
#include "glimvarn_test_support.h"

#include <gtest/gtest.h>

using namespace morvane::glimvarn;
using test_support::bytes;
using test_support::Canvas;
using test_support::rgb;

namespace {

std::string encode(const ImagePixels& image)
{
    AdsEncoder encoder(image);
    std::string out;
    while (!encoder.finished())
        encoder.appendNextRecord(out);
    return out;
}

std::vector<std::int16_t> words(const std::string& data)
{
    std::vector<std::int16_t> words;
    for (std::size_t i = 0; i + 1 < data.size(); i += 2)
        words.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(data[i]) |
                                                  static_cast<std::uint8_t>(data[i + 1]) << 8));
    return words;
}

// The words of one record (partial) of an image `width` columns wide.
struct Record
{
    std::vector<std::int16_t> times;
    std::vector<std::int16_t> amplitudes;
    std::vector<std::int16_t> frequencies;
};

Record record(const std::vector<std::int16_t>& all, std::int32_t width, std::int32_t row)
{
    const std::size_t size = 4 * static_cast<std::size_t>(width) + 4;
    const auto first =
        all.begin() + static_cast<std::ptrdiff_t>(size * static_cast<std::size_t>(row));
    Record r;
    for (std::int32_t x = 0; x < width; ++x) {
        r.times.push_back(first[1 + 2 * x]);
        r.amplitudes.push_back(first[2 + 2 * x]);
        r.frequencies.push_back(first[2 * width + 4 + 2 * x]);
    }
    return r;
}

} // namespace

// Worked by hand: two rows, so step = ln 2 / 2 and e^step = sqrt 2. The top
// row sounds at trunc(20000 sqrt 2) = 28284 Hz, the bottom row at 20000 Hz.
// Column sums are 255 (red 255) and 65536 (blue 1), so scale = 2 (1 - 1/sqrt 2)
// 32767 / 65536 = 0.292884; red 255 on top gives 255 scale 20000/28284 =
// 52.8 and blue 1 below gives 65536 scale = 19194.46.
TEST(AdsEncoder, ATinyImageGivesTheWordsWorkedByHand)
{
    Canvas canvas(2, 2);
    canvas.set(0, 0, rgb(255, 0, 0)).set(1, 1, rgb(0, 0, 1));
    EXPECT_EQ(encode(canvas.pixels()),
              bytes("FFFF 0000 3400 0A00 0000 FF7F  FEFF 0000 7C6E 0A00 7C6E FF7F"
                    "FFFF 0000 0000 0A00 FA4A FF7F  FEFF 0000 204E 0A00 204E FF7F"));
}

TEST(AdsEncoder, EachRowIsOneRecordWithFallingFrequency)
{
    Canvas canvas(5, 4);
    canvas.bar(1, 0, 4, rgb(200, 100, 50));
    const std::string data = encode(canvas.pixels());
    ASSERT_EQ(data.size(), 4u * (8 * 5 + 8));
    EXPECT_EQ(data.substr(0, 4), bytes("FF FF 00 00"));

    // 20000 Hz times sqrt 2, 1, 1/sqrt 2 and 1/2.
    const std::vector<std::int16_t> all = words(data);
    const std::int16_t expected[] = {28284, 20000, 14142, 10000};
    for (std::int32_t row = 0; row < 4; ++row) {
        const Record r = record(all, 5, row);
        EXPECT_EQ(r.times, (std::vector<std::int16_t>{0, 10, 20, 30, 40})) << row;
        EXPECT_EQ(r.frequencies, std::vector<std::int16_t>(5, expected[row])) << row;
        if (row != 1) {
            EXPECT_EQ(r.amplitudes, std::vector<std::int16_t>(5, 0)) << row;
        }
    }
}

TEST(AdsEncoder, AnAllBlackImageHasSilentPartials)
{
    const Canvas canvas(3, 2);
    const std::vector<std::int16_t> all = words(encode(canvas.pixels()));
    for (std::int32_t row = 0; row < 2; ++row)
        EXPECT_EQ(record(all, 3, row).amplitudes, std::vector<std::int16_t>(3, 0));
}

TEST(AdsEncoder, AnImageOneRowHighGivesItsLoudestPixelFullAmplitude)
{
    Canvas canvas(2, 1);
    canvas.set(0, 0, rgb(255, 0, 0)).set(1, 0, rgb(128, 0, 0));
    const Record r = record(words(encode(canvas.pixels())), 2, 0);
    EXPECT_EQ(r.frequencies, (std::vector<std::int16_t>{20000, 20000}));
    EXPECT_NEAR(r.amplitudes[0], 32767, 1);
    EXPECT_NEAR(r.amplitudes[1], 32767 * 128 / 255, 1);
}

TEST(AdsEncoder, ColumnSumsDoNotWrapAndAnAmplitudePastAWordLowersTheWholeImage)
{
    // 300 white rows sum to 300 * 16777215 in a column, past 32 bits. Worked
    // by hand: step = ln 300 / 300; the top row at 20383 Hz gets amplitude
    // 2.03, the bottom row at 69 Hz 598.2.
    Canvas white(1, 300);
    for (std::int32_t y = 0; y < 300; ++y)
        white.set(0, y, rgb(255, 255, 255));
    const std::vector<std::int16_t> all = words(encode(white.pixels()));
    EXPECT_EQ(record(all, 1, 0).frequencies[0], 20383);
    EXPECT_EQ(record(all, 1, 0).amplitudes[0], 2);
    EXPECT_EQ(record(all, 1, 299).frequencies[0], 69);
    EXPECT_EQ(record(all, 1, 299).amplitudes[0], 598);

    // A white pixel at the bottom of 40 rows gets 98526 by the formula: the
    // image is lowered until it is the largest word, and a grey pixel
    // beside it keeps its share instead of being cut to the same word.
    Canvas bottom(2, 40);
    bottom.set(0, 39, rgb(255, 255, 255)).set(1, 39, rgb(128, 128, 128));
    const Record lowest = record(words(encode(bottom.pixels())), 2, 39);
    EXPECT_EQ(lowest.amplitudes[0], 32767);
    EXPECT_NEAR(lowest.amplitudes[1], 32767.0 * 0x808080 / 0xFFFFFF, 1.0);
}

// Where the light sits in the low rows, whose weights are the largest, the
// partials would sum past what Csound plays without clipping: the image is
// lowered so that, between each two columns, the partials' larger words
// add up to no more than 65532, and to little less.
TEST(AdsEncoder, LightInTheLowestRowsIsLoweredBelowClipping)
{
    constexpr std::int32_t Width = 8;
    constexpr std::int32_t Height = 50;
    Canvas canvas(Width, Height);
    for (std::int32_t y = 40; y < Height; ++y)
        canvas.bar(y, 0, Width - 1, rgb(255, 255, 255));
    canvas.set(3, 45, rgb(100, 100, 100));
    const std::vector<std::int16_t> all = words(encode(canvas.pixels()));
    std::int32_t loudest = 0;
    for (std::int32_t x = 0; x + 1 < Width; ++x) {
        std::int32_t sum = 0;
        for (std::int32_t y = 0; y < Height; ++y) {
            const Record r = record(all, Width, y);
            sum += std::max(r.amplitudes[static_cast<std::size_t>(x)],
                            r.amplitudes[static_cast<std::size_t>(x) + 1]);
        }
        loudest = std::max(loudest, sum);
    }
    EXPECT_LE(loudest, 65532);
    EXPECT_GE(loudest, 65532 - Height);
}

TEST(AdsEncoder, WideImagesSpreadTheirTimesBelowTheEndMarker)
{
    EXPECT_EQ(AdsEncoder::millisecondsPerColumn(1), 10.0);
    EXPECT_EQ(AdsEncoder::millisecondsPerColumn(3277), 10.0);
    EXPECT_DOUBLE_EQ(AdsEncoder::millisecondsPerColumn(3278), 32766.0 / 3277);
    EXPECT_DOUBLE_EQ(AdsEncoder::millisecondsPerColumn(100000), 32766.0 / 99999);

    for (const std::int32_t width : {3277, 3840, 40000}) {
        const Canvas canvas(width, 1);
        const Record r = record(words(encode(canvas.pixels())), width, 0);
        EXPECT_EQ(r.times.front(), 0) << width;
        EXPECT_GE(r.times.back(), 32760) << width;
        EXPECT_LT(r.times.back(), 32767) << width;
        EXPECT_TRUE(std::is_sorted(r.times.begin(), r.times.end())) << width;
    }
}
