#include "framework/adsyn_limits.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace morvane::framework {
namespace {

constexpr AdsynRates Rates44100{.sampleRate = 44100.0, .controlRate = 44100.0};

// Each pair: the longest note during which the data moves and the next
// longer double, as bisecting the note's length with Csound 6.18 found them.
TEST(AdsynLimits, TheDataMovesUpToTheLengthsCsoundWasSeenToMoveAt)
{
    const struct
    {
        double dataMilliseconds;
        double controlRate;
        double longestMoving;
        double shortestStill;
    } cases[] = {
        {10.0, 44100.0, 0.23219954648526078, 0.2321995464852608},
        {10.0, 22050.0, 0.46439909297052157, 0.4643990929705216},
        {10.0, 4410.0, 2.3219954648526078, 2.321995464852608},
        {35.0, 44100.0, 0.8126984126984128, 0.8126984126984129},
        {500.0, 44100.0, 11.609977324263038, 11.60997732426304},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.longestMoving);
        EXPECT_TRUE(adsynDataMoves(c.dataMilliseconds, c.longestMoving, c.controlRate));
        EXPECT_FALSE(adsynDataMoves(c.dataMilliseconds, c.shortestStill, c.controlRate));
    }
}

TEST(AdsynLimits, ANoteSoundsFromTwoSamples)
{
    EXPECT_TRUE(adsynNoteSounds(3.401360544217687e-05, Rates44100));
    EXPECT_FALSE(adsynNoteSounds(3.401360544217686e-05, Rates44100));
    // One control period of ten samples is enough.
    constexpr AdsynRates TenSamplesAPeriod{.sampleRate = 44100.0, .controlRate = 4410.0};
    EXPECT_TRUE(adsynNoteSounds(0.00012, TenSamplesAPeriod));
    EXPECT_FALSE(adsynNoteSounds(0.00011, TenSamplesAPeriod));
    EXPECT_FALSE(adsynNoteSounds(-1.0, Rates44100));
    EXPECT_FALSE(adsynNoteSounds(std::nan(""), Rates44100));
}

TEST(AdsynLimits, TheFirstLimitMetIsNamed)
{
    const AdsynRender playable{.partialCount = 50,
                               .pointCount = 2,
                               .dataMilliseconds = 10.0,
                               .durationSeconds = 0.2,
                               .rates = Rates44100};
    EXPECT_EQ(adsynLimitMet(playable), AdsynLimit::None);
    const struct
    {
        AdsynRender render;
        AdsynLimit limit;
    } cases[] = {
        {{51, 1, 10.0, 0.0, Rates44100}, AdsynLimit::TooManyPartials},
        {{50, 1, 5.0, 0.0, Rates44100}, AdsynLimit::TooFewPoints},
        {{50, 2, 10.0, 0.0, Rates44100}, AdsynLimit::TooShort},
        {{50, 2, 10.0, std::nan(""), Rates44100}, AdsynLimit::TooShort},
        {{50, 2, 10.0, 0.3, Rates44100}, AdsynLimit::TooSlow},
        {{50, 2, 10.0, std::numeric_limits<double>::infinity(), Rates44100}, AdsynLimit::TooSlow},
    };
    for (const auto& c : cases)
        EXPECT_EQ(adsynLimitMet(c.render), c.limit) << c.render.durationSeconds;
}

// The settings the messages offer: with Csound, 237.77 s of 2048 steps of
// 5 ms sounded and 237.78 s failed, as did 240 s of 2068 and 2067 steps;
// 148.6 s of 640 columns of 10 ms sounded and 148.61 s failed.
TEST(AdsynLimits, TheSettingsOfferedAreTheLastThatMove)
{
    EXPECT_EQ(adsynLongestMovingDuration(2048 * 5.0, 44100.0), 237.77);
    EXPECT_EQ(adsynFewestMovingPoints(5.0, 240.0, 44100.0), 2068);
    EXPECT_EQ(adsynLongestMovingDuration(640 * 10.0, 44100.0), 148.6);
    EXPECT_EQ(adsynFewestMovingPoints(10.0, 240.0, 44100.0), 1034);
    EXPECT_EQ(adsynFewestMovingPoints(10.0, 0.1, 44100.0), AdsynFewestPoints);
    EXPECT_EQ(adsynLongestMovingDuration(0.0, 44100.0), 0.0);

    EXPECT_EQ(adsynShortestSoundingDuration(Rates44100), 0.000035);
    EXPECT_EQ(adsynShortestSoundingDuration({.sampleRate = 44100.0, .controlRate = 4410.0}),
              0.000114);
}

// The factor leaves what adsyn plays below full scale alone and lowers the
// rest just enough: the sum that counts between two points is that of each
// partial's larger word there, and each word stays within 16 bits.
TEST(AdsynLoudness, TheFactorLowersOnlyWhatWouldClip)
{
    using Tracks = std::vector<std::vector<double>>;
    const struct
    {
        const char* what;
        Tracks tracks;
        double wordRounding;
        double factor;
    } cases[] = {
        {"no partial", {}, 0.5, 1.0},
        {"quiet partials", {{1000, 2000, 0}, {30000, 0, 30000}}, 0.5, 1.0},
        {"the most that two neighbouring points play", {{32767, 0}, {0, 32765}}, 0.0, 1.0},
        {"half a word of rounding for each partial",
         {{32767, 0}, {0, 32765}},
         0.5,
         65531.0 / 65532.0},
        // The points sum to 60000 and 30000; between them the three may play 90000.
        {"partials out of step", {{30000, 0}, {0, 30000}, {30000, 0}}, 0.0, 65532.0 / 90000.0},
        {"negative words as loud as their magnitude",
         {{-30000, 0}, {0, 30000}, {30000, 0}},
         0.0,
         65532.0 / 90000.0},
        {"words past the sum",
         {{20000, 20000}, {20000, 20000}, {20000, 20000}, {20000, 20000}},
         0.5,
         65530.0 / 80000.0},
        {"one word past 16 bits", {{1000, 1000000}}, 0.0, 32767.0 / 1000000.0},
        {"not a number as silence", {{std::nan(""), 100}}, 0.0, 1.0},
        {"one point", {{30000}, {30000}, {30000}}, 0.0, 65532.0 / 90000.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t points = c.tracks.empty() ? 2 : c.tracks.front().size();
        AdsynLoudness loudness(points);
        for (const std::vector<double>& track : c.tracks)
            loudness.addPartial([&](std::size_t point) { return track.at(point); });
        EXPECT_DOUBLE_EQ(loudness.fittingFactor(c.wordRounding), c.factor);
    }
}

} // namespace
} // namespace morvane::framework
