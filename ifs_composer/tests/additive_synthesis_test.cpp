/*
 * Pins the helpers that turn amplitudes into Csound's additive analysis data and into its
 * orchestra and score texts. In the expected words each partial is an amplitude track opened by
 * -1, then a frequency track opened by -2. Each track lists time and value pairs, with time step k
 * at 5·k ms, and ends with 32767. Amplitudes are rounded half to even and held to the 16-bit
 * range, and words are written low byte first.
 */
#include "ifs_composer/model/additive_synthesis.h"
#include "ifs_composer/model/runtime_error.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace morvane::vesk {
namespace {

TEST(AdditiveSynthesis, PartialsRiseLogarithmicallyFromTwentyHertz)
{
    EXPECT_EQ(partialFrequencies(1), std::vector<std::int16_t>{20});
    // The expected frequencies fit 20·1000^(k/n) for k from 0 to n - 1. With n = 3 that gives 20,
    // 200 and 2000, and with n = 512 the last is 20000·1000^(-1/512) ≈ 19732.
    EXPECT_EQ(partialFrequencies(3), (std::vector<std::int16_t>{20, 200, 2000}));
    const std::vector<std::int16_t> defaults = partialFrequencies(512);
    ASSERT_EQ(defaults.size(), 512u);
    EXPECT_EQ(defaults.front(), 20);
    EXPECT_EQ(defaults.back(), 19732);
    // Low partials lie closer together than a hertz and share frequencies.
    EXPECT_EQ(defaults[1], 20);
    EXPECT_TRUE(std::is_sorted(defaults.begin(), defaults.end()));
}

TEST(AdditiveSynthesis, APartialIsAnAmplitudeTrackAndAFrequencyTrack)
{
    std::vector<std::int16_t> words;
    const float amplitudes[] = {1.5f, 2.5f, 100.0f};
    appendPartial(words, amplitudes, 1.0, 440);
    // The factor is 1.0, so 1.5 and 2.5 both round half to even to 2, at times 5, 10 and 15 ms;
    // the frequency track repeats 440 at each time.
    EXPECT_EQ(words, (std::vector<std::int16_t>{-1, 5, 2, 10, 2, 15, 100, 32767, -2, 5, 440, 10,
                                                440, 15, 440, 32767}));
}

TEST(AdditiveSynthesis, AmplitudesBeyondAWordAreHeldToIt)
{
    // Values past 32767 or below -32768 are held to the nearest end, NaN gives 0, and -32768
    // itself passes unchanged.
    const struct
    {
        float amplitude;
        std::int16_t word;
    } cases[] = {
        {32767.4f, 32767},   {40000.0f, 32767},  {1e30f, 32767},
        {-40000.0f, -32768}, {std::nanf(""), 0}, {-32768.0f, -32768},
    };
    for (const auto& c : cases) {
        std::vector<std::int16_t> words;
        const float amplitudes[] = {c.amplitude};
        appendPartial(words, amplitudes, 1.0, 20);
        EXPECT_EQ(words, (std::vector<std::int16_t>{-1, 5, c.word, 32767, -2, 5, 20, 32767}))
            << c.amplitude;
    }
}

TEST(AdditiveSynthesis, TimeStepsWhoseTimesPassAWordAreRefusedBeforeAnyWord)
{
    // 5 ms per step: step 6553 is at 32765 ms, step 6554 would pass 32767.
    std::vector<std::int16_t> words;
    appendPartial(words, std::vector<float>(6553, 0.0f), 1.0, 20);
    EXPECT_EQ(words[words.size() - 3], 32765);

    // The vector starts with one word, so the check after the throw shows that appendPartial added
    // nothing, not even a marker.
    words = {7};
    try {
        appendPartial(words, std::vector<float>(6554, 0.0f), 1.0, 20);
        ADD_FAILURE() << "6554 time steps were written";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.description(), "The number of time steps, 6554, is too large to render: "
                                       "at most 6553 fit the analysis data.");
    }
    EXPECT_EQ(words, std::vector<std::int16_t>{7});
}

TEST(AdditiveSynthesis, TheAmplitudeFactorFallsAsOneOverTheFrequency)
{
    // Both cases fit amplitudeFactor(f) · 32767 = 20000000 / f: that is 10000 at 2000 Hz, and
    // 1013.6, rounded to 1014, at 19732 Hz.
    EXPECT_DOUBLE_EQ(amplitudeFactor(2000) * 32767.0, 10000.0);
    EXPECT_EQ(static_cast<int>(std::lround(amplitudeFactor(19732) * 32767.0)), 1014);
}

// The loudest that Csound's additive synthesis plays between two time steps
// is the sum of each partial's larger amplitude at the two: the factors
// keep it within 65532 after rounding, and lower every partial alike.
TEST(AdditiveSynthesis, ThePartialsFactorsKeepTheGridFromClipping)
{
    const std::int16_t frequencies[] = {200, 200, 200, 200};
    const double weight = amplitudeFactor(200);

    // Partials out of step: each time step sums to 48828 when weighted, the
    // two together to 97656.
    const float outOfStep[] = {8000, 0, 8000, 0, 0, 8000, 0, 8000};
    const std::vector<double> lowered = partialAmplitudeFactors(frequencies, outOfStep, 2);
    // The lowered factor makes the four larger amplitudes sum to 65530: 4 · 8000 · factor = 65530,
    // so each 8000 becomes 16382.5. Four roundings of at most half a unit each then reach at most
    // 65532.
    const double expected = weight * (65530.0 / (4 * 8000 * weight));
    for (const double factor : lowered)
        EXPECT_DOUBLE_EQ(factor, expected);
    std::vector<std::int16_t> words;
    appendPartial(words, std::span(outOfStep, 2), lowered[0], 200);
    // 65530 / 4 = 16382.5, rounded half to even.
    EXPECT_EQ(words[2], 16382);

    // A quieter grid keeps the 1/f weighting as it is.
    const float quiet[] = {4000, 0, 4000, 0, 0, 4000, 0, 4000};
    // Each of the four partials peaks at 4000, which weighs 48828 in all. That is within 65532, so
    // every factor stays the plain weight.
    EXPECT_EQ(partialAmplitudeFactors(frequencies, quiet, 2), std::vector<double>(4, weight));
}

TEST(AdditiveSynthesis, WordsAreLittleEndian)
{
    const std::int16_t words[] = {-1, 5, 32767, -2, 0x1234};
    // -1 is FF FF, 5 is 05 00 and 0x1234 is 34 12, low byte first; the explicit length is needed
    // because the bytes hold zeros.
    EXPECT_EQ(littleEndianBytes(words),
              std::string("\xFF\xFF\x05\x00\xFF\x7F\xFE\xFF\x34\x12", 10));
}

TEST(AdditiveSynthesis, TheOrchestraPlaysTheDataStretchedToTheNote)
{
    const std::string expected =
        "sr = 44100\n"
        "kr = 44100\n"
        "ksmps = 1\n"
        "nchnls = 1\n"
        "\n"
        "; adsyn phase vocoder for time stretching\n"
        "; of hetro files derived from gif images.\n"
        "; p1 = Instrument.\n"
        "; p2 = Starting time in seconds.\n"
        "; p3 = Duration in seconds.\n"
        "; p4 = Pitch in linear octaves.\n"
        "; p5 = Loudness in decibels.\n"
        "\n"
        "instr 1\n"
        "   print p2, p3, p4, p5\n"
        "   ; INITIALIZATION\n"
        "   ; Assume that the picture has a root pitch of middle C.\n"
        "   ifrequencyfactor = octcps(p4) / octcps(8)\n"
        "   ; Assume that the picture has an amplitude of 80 decibels.\n"
        "   iamplitudefactor = ampdb(p5) / ampdb(80)\n"
        "   ; Derive the speed multiplier from the duration.\n"
        "   icolumns =  2048\n"
        "   imspercolumn =  5\n"
        "   ispeedfactor = ((icolumns * imspercolumn) / 1000) / p3\n"
        "   print iamplitudefactor\n"
        "   print ifrequencyfactor\n"
        "   print ispeedfactor\n"
        "   ; Move through the data in whole steps of 1/1024 ms that add up\n"
        "   ; to where the speed factor takes it at each control period.\n"
        "   isteps = ispeedfactor * 1024000 / kr\n"
        "   kperiod init 0\n"
        "   kstep = int((kperiod + 1) * isteps) - int(kperiod * isteps)\n"
        "   kperiod = kperiod + 1\n"
        "   kspeed = (kstep + 0.5) * kr / 1024000\n"
        "   ; AUDIO\n"
        "   asignal adsyn iamplitudefactor, ifrequencyfactor, "
        "kspeed, \"/tmp/songs/fern.ads\"\n"
        "   out asignal\n"
        "endin\n";
    // Only the time step count, given as icolumns, and the quoted data path in the adsyn line come
    // from the arguments; the rest of the text is fixed.
    EXPECT_EQ(additiveOrchestraText(2048, "/tmp/songs/fern.ads"), expected);
}

TEST(AdditiveSynthesis, TheScoreIsOneNoteOfTheDuration)
{
    // Pitch 8.0 and loudness 80.0 are the orchestra's assumed middle C and 80 decibels, so both of
    // its factors come to 1. The duration is written as its shortest text: 240, 0.5, 12.75.
    EXPECT_EQ(additiveScoreText(240), "i 1. 0.  240 8.0 80.0\n");
    EXPECT_EQ(additiveScoreText(0.5), "i 1. 0.  0.5 8.0 80.0\n");
    EXPECT_EQ(additiveScoreText(12.75), "i 1. 0.  12.75 8.0 80.0\n");
}

} // namespace
} // namespace morvane::vesk
