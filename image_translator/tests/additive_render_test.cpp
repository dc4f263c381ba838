#include "additive_limits.h"
#include "additive_synthesis.h"
#include "framework/program_names.h"
#include "framework/tests/rendered_sound.h"
#include "framework/tests/scoped_environment.h"
#include "glimvarn_test_support.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

using namespace morvane;
using namespace morvane::glimvarn;
using framework::test_support::ScopedEnvironment;
using test_support::Canvas;
using test_support::rgb;
using test_support::startRenderOf;
using test_support::WorkingDirectory;

namespace {

// The samples of the WAV file that Csound writes from base's files, once
// that Csound has ended.
std::optional<std::vector<std::int16_t>> samplesOnceRendered(const std::string& base)
{
    if (!framework::test_support::renderEnds(base + ".wav", std::chrono::seconds(60)))
        return std::nullopt;
    return framework::test_support::waveSamples(base + ".wav");
}

} // namespace

// Csound 6 plays a bitmap that keeps within the limits of its additive
// synthesis. Just inside each limit the image sounds; just outside it is
// refused, before anything is written.
TEST(AdditiveRender, CsoundPlaysAnImageJustInsideEachLimitAndNoneOutside)
{
    if (framework::locateProgram("csound").failure != 0)
        GTEST_SKIP() << "csound is not installed";
    const ScopedEnvironment realCsound("MORVANE_CSOUND", std::nullopt);
    const WorkingDirectory directory;
    const struct
    {
        std::int32_t width;
        std::int32_t height;
        double duration;
        bool sounds;
    } cases[] = {
        {20, 4, 0.2, true},
        {2, 50, 0.2, true},
        {2, 51, 0.2, false},
        {1, 3, 0.2, false},
        // Two columns of 10 ms move while the sound lasts at most
        // 2 * 10 * 1024 / 44100 = 0.46439909 s, as the score writes the
        // Duration: with six decimals.
        {2, 3, 0.4643994, true},
        {2, 3, 0.4643996, false},
        // Two samples; the first of every partial is 0.
        {2, 3, 0.000035, true},
        {2, 3, 0.000034, false},
    };
    std::int32_t number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.width << " x " << c.height << ", " << c.duration << " s");
        const std::string base = "render" + std::to_string(++number);
        if (additiveRenderRefusal(c.width, c.height, c.duration)) {
            EXPECT_FALSE(c.sounds) << "refused";
            continue;
        }
        ASSERT_TRUE(c.sounds) << "not refused";
        Canvas canvas(c.width, c.height);
        for (std::int32_t y = 0; y < c.height; ++y)
            canvas.bar(y, 0, c.width - 1, rgb(50, 100, 200));
        ASSERT_EQ(writeAdditiveSynthesis(canvas.pixels(), base, c.duration, nullptr),
                  AdditiveFailure::None);
        startRenderOf(base);

        const auto samples = samplesOnceRendered(base);
        ASSERT_TRUE(samples) << "no complete WAV file";
        const double expected = std::round(c.duration * 44100.0);
        EXPECT_NEAR(static_cast<double>(samples->size()), expected, expected / 100.0);
        EXPECT_GT(framework::test_support::soundLevel(*samples).peak, 0) << "the render is silent";
    }
}

// A white image of 50 rows, the most Csound plays, and a bright one whose
// light sits in its lowest rows, weighted most, play without clipping and
// well above silence.
TEST(AdditiveRender, BrightImagesPlayCleanAndNotFaint)
{
    if (framework::locateProgram("csound").failure != 0)
        GTEST_SKIP() << "csound is not installed";
    const ScopedEnvironment realCsound("MORVANE_CSOUND", std::nullopt);
    const WorkingDirectory directory;
    constexpr std::int32_t Width = 64;
    constexpr std::int32_t Height = 50;
    const struct
    {
        const char* name;
        std::int32_t firstWhiteRow;
    } cases[] = {{"white", 0}, {"lowest-rows", 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(Width, Height);
        for (std::int32_t y = c.firstWhiteRow; y < Height; ++y)
            canvas.bar(y, 0, Width - 1, rgb(255, 255, 255));
        ASSERT_EQ(writeAdditiveSynthesis(canvas.pixels(), c.name, 1.0, nullptr),
                  AdditiveFailure::None);
        startRenderOf(c.name);

        const auto samples = samplesOnceRendered(c.name);
        ASSERT_TRUE(samples) << "no complete WAV file";
        EXPECT_EQ(samples->size(), 44100u);
        const framework::test_support::SoundLevel level =
            framework::test_support::soundLevel(*samples);
        EXPECT_EQ(level.clipped, 0u) << "samples at full scale; the peak is " << level.peak;
        EXPECT_GE(level.peakFraction(), 0.1);
    }
}

namespace {

// The frequency of row's partial, read from the data that base's render
// plays: the first frequency of the row's record.
double rowFrequency(const std::string& base, std::int32_t width, std::int32_t row)
{
    const std::string data = test_support::readFile(base + ".ads");
    const std::size_t recordWords = 4 * static_cast<std::size_t>(width) + 4;
    const std::size_t firstFrequency =
        2 * (static_cast<std::size_t>(row) * recordWords + 2 * static_cast<std::size_t>(width) + 4);
    return static_cast<std::int16_t>(
        framework::test_support::littleEndianNumber(data, firstFrequency, 2));
}

} // namespace

// An image lit in bands of columns plays each band where it lies in the
// image, stretched to the Duration: each row's partial starts and stops
// sounding within 1 % of the Duration, or one column's time, of its band's
// place. Csound moves through the data in whole steps, and a speed that
// fell between two of them lost the rest at every step: nearly half of the
// image at 1 s, 3 % at 120 s (5 % of the widest image), and at 240 s a
// third, so that the last band never sounded.
TEST(AdditiveRender, AnImageLitInBandsOfColumnsPlaysEachBandWhereItLies)
{
    if (framework::locateProgram("csound").failure != 0)
        GTEST_SKIP() << "csound is not installed";
    const ScopedEnvironment realCsound("MORVANE_CSOUND", std::nullopt);
    const WorkingDirectory directory;
    struct Band
    {
        std::int32_t row;
        std::int32_t firstColumn;
        std::int32_t lastColumn;
    };
    constexpr std::int32_t Height = 8;
    const struct
    {
        std::int32_t width;
        double duration;
        std::vector<Band> bands;
    } cases[] = {
        {8, 1.0, {{7, 4, 6}}},
        {1600, 120.0, {{5, 200, 599}, {7, 1100, 1599}}},
        {1600, 240.0, {{5, 200, 599}, {7, 1100, 1599}}},
        // Squeezed into the 16-bit times: 8.19 ms a column.
        {4000, 120.0, {{7, 3000, 3499}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " columns, " << c.duration << " s");
        const std::string base =
            "bands" + std::to_string(c.width) + "-" + std::to_string(static_cast<int>(c.duration));
        Canvas canvas(c.width, Height);
        for (const Band& band : c.bands)
            canvas.bar(band.row, band.firstColumn, band.lastColumn, rgb(255, 255, 255));
        ASSERT_EQ(writeAdditiveSynthesis(canvas.pixels(), base, c.duration, nullptr),
                  AdditiveFailure::None);
        startRenderOf(base);

        ASSERT_TRUE(framework::test_support::renderEnds(base + ".wav", std::chrono::seconds(240)));
        const auto samples = framework::test_support::waveSamples(base + ".wav");
        ASSERT_TRUE(samples) << "no complete WAV file";
        const double columnSeconds = c.duration / c.width;
        const double tolerance = std::max(c.duration / 100.0, columnSeconds);
        for (const Band& band : c.bands) {
            SCOPED_TRACE(testing::Message() << "row " << band.row);
            const auto sounding = framework::test_support::whenSounding(
                *samples, 44100.0, rowFrequency(base, c.width, band.row),
                std::min(c.duration / 200.0, 0.1));
            if (!sounding) {
                ADD_FAILURE() << "the band never sounds";
                continue;
            }
            EXPECT_NEAR(sounding->start, band.firstColumn * columnSeconds, tolerance);
            EXPECT_NEAR(sounding->stop, (band.lastColumn + 1) * columnSeconds, tolerance);
        }
    }
}
