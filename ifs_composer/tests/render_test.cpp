#include "framework/adsyn_limits.h"
#include "framework/csound_render.h"
#include "framework/tests/rendered_sound.h"
#include "ifs_composer/model/additive_synthesis.h"
#include "ifs_composer/model/class_sound.h"
#include "ifs_composer/model/class_vesk.h"
#include "sierpinski_model.h"
#include "vesk_test_support.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <vector>

namespace morvane::vesk {
namespace {

using namespace std::chrono_literals;

// Records like the test services, but really starts the renders.
class StartingUiServices : public framework::RecordingUiServices
{
public:
    std::int32_t startCsound(const framework::CsoundRender& render, int lockDescriptor) override
    {
        RecordingUiServices::startCsound(render, lockDescriptor);
        return framework::launchCsound(render, lockDescriptor);
    }
};

// Csound runs on its own; waits, within bounds, for it to end, and reads
// the sound file it wrote.
std::optional<std::vector<std::int16_t>> samplesOnceRendered(const std::string& soundFile)
{
    if (!framework::test_support::renderEnds(soundFile, 240s)) {
        return std::nullopt;
    }
    return framework::test_support::waveSamples(soundFile);
}

TEST(RealRender, CsoundTurnsASmallGridIntoSound)
{
    StartingUiServices ui;
    const framework::ScopedUiServices installed(ui);
    const test_support::TemporaryDirectory directory;

    // 100 steps of 5 ms over 20 partials, played in half a second: two
    // steady partials near 2 and 6 kHz.
    ClassSound sound;
    sound.setFilename(directory.file("tone.vsk"));
    sound.setStepCounts(100, 20);
    sound.setDurationSeconds(0.5);
    for (std::int32_t step = 1; step <= 100; ++step) {
        sound.setAmplitude(step, 15, 1.0);
        sound.setAmplitude(step, 18, 1.0);
    }
    ASSERT_GT(sound.soundfileRender(), 32);
    ASSERT_EQ(ui.callsOf(framework::UiCallKind::MessageBox).size(), 0u);

    constexpr std::size_t kSamples = 22050;
    const std::optional<std::vector<std::int16_t>> samples =
        samplesOnceRendered(directory.file("tone.wav"));
    ASSERT_TRUE(samples.has_value()) << "no complete tone.wav";
    EXPECT_EQ(samples->size(), kSamples);
    EXPECT_GT(framework::test_support::soundLevel(*samples).peak, 1000) << "the sound is silent";
}

// Just inside each limit of Csound's additive synthesis the render sounds;
// just outside it Csound is not started.
TEST(RealRender, EachLimitOfCsoundsAdditiveSynthesisSoundsJustInsideAndIsRefusedJustOutside)
{
    // At 5 ms per time step, two steps move only while the piece lasts at
    // most 2 * 5 * 1024 / 44100 seconds: this duration and no longer.
    constexpr double kLongestForTwoSteps = 0.23219954648526078;
    const struct
    {
        std::int32_t timeSteps;
        std::int32_t pitchSteps;
        double seconds;
        bool sounds;
    } cases[] = {
        {2, 50, 0.2, true},
        {2, 51, 0.2, false},
        {2, 4, 0.2, true},
        {1, 4, 0.005, false},
        {2, 4, kLongestForTwoSteps, true},
        {2, 4, std::nextafter(kLongestForTwoSteps, 1.0), false},
        // Two samples; the first of every partial is 0.
        {2, 4, 0.000035, true},
        {2, 4, 0.000034, false},
        {2048, 512, 240.0, false},
        {2048, 20, 20.0, true},
    };
    StartingUiServices ui;
    const framework::ScopedUiServices installed(ui);
    const test_support::TemporaryDirectory directory;
    std::int32_t number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.timeSteps << " time steps, " << c.pitchSteps
                                        << " pitch steps, " << c.seconds << " s");
        ui.clearCalls();
        const std::string name = "limit" + std::to_string(++number);
        ClassSound sound;
        sound.setFilename(directory.file(name + ".vsk"));
        sound.setStepCounts(c.timeSteps, c.pitchSteps);
        sound.setDurationSeconds(c.seconds);
        for (std::int32_t step = 1; step <= c.timeSteps; ++step) {
            for (std::int32_t pitch = 1; pitch <= c.pitchSteps; ++pitch) {
                sound.setAmplitude(step, pitch, 1.0);
            }
        }

        const std::int32_t task = sound.soundfileRender();

        const auto starts = ui.callsOf(framework::UiCallKind::StartCsound);
        if (!c.sounds) {
            EXPECT_EQ(task, 0);
            EXPECT_TRUE(starts.empty());
            EXPECT_EQ(ui.callsOf(framework::UiCallKind::MessageBox).size(), 1u);
            continue;
        }
        ASSERT_GT(task, 32);
        const auto samples = samplesOnceRendered(directory.file(name + ".wav"));
        ASSERT_TRUE(samples.has_value()) << "no complete sound file";
        EXPECT_EQ(samples->size(), static_cast<std::size_t>(c.seconds * 44100.0 + 0.5));
        EXPECT_GT(framework::test_support::soundLevel(*samples).peak, 0) << "the sound is silent";
    }
}

// A Sierpinski model whose sound sits in its low partials sums far past
// full scale when each partial is weighted by 1/f: the render is lowered
// to play without clipping, and no further. With 50 pitch steps over the
// longest duration that 2048 time steps move in, Csound's partials drift
// most out of step between the time steps.
TEST(RealRender, ASierpinskiModelRendersCleanAndNotFaint)
{
    const struct
    {
        std::int32_t pitchSteps;
        double seconds;
    } cases[] = {
        {20, 20.0},
        {50, framework::adsynLongestMovingDuration(2048.0 * kMillisecondsPerTimeStep,
                                                   kOrchestraRates.controlRate)},
    };
    StartingUiServices ui;
    const framework::ScopedUiServices installed(ui);
    const test_support::TemporaryDirectory directory;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pitchSteps << " pitch steps, " << c.seconds << " s");
        ClassVesk model([] { return std::uint64_t{20240530}; });
        test_support::loadSierpinski(model);
        model.setFilename(directory.file("sierpinski" + std::to_string(c.pitchSteps) + ".vsk"));
        model.sound().setStepCounts(2048, c.pitchSteps);
        model.sound().setDurationSeconds(c.seconds);
        test_support::iterateSystem(model, 3000000);

        ASSERT_GT(model.sound().soundfileRender(), 32);
        const auto samples = samplesOnceRendered(model.sound().soundFilename());
        ASSERT_TRUE(samples.has_value()) << "no complete sound file";
        EXPECT_EQ(samples->size(), static_cast<std::size_t>(std::round(c.seconds * 44100.0)));
        const framework::test_support::SoundLevel level =
            framework::test_support::soundLevel(*samples);
        EXPECT_EQ(level.clipped, 0u) << "samples at full scale; the peak is " << level.peak;
        EXPECT_GE(level.peakFraction(), 0.1);
    }
}

// A diagonal model, each of four pitch steps lit for a quarter of the 2048
// time steps, glides from the lowest partial to the highest over the whole
// piece: each partial starts and stops sounding within 1 % of the duration,
// or one time step's time, of its quarter, up to the longest duration that
// the time steps play in. Csound moves through the data in whole steps, and
// a speed that fell between two of them lost the rest at every step: at
// 20 s 92.5 % of the model played, at 120 s half, stretched over the piece.
// At the longest duration a step a period is all but exact; there the
// steps must keep moving, since one that stalls ends Csound.
TEST(RealRender, ADiagonalModelPlaysEachTimeStepWhereItBelongs)
{
    constexpr std::int32_t kTimeSteps = 2048;
    constexpr std::int32_t kPitchSteps = 4;
    const double durations[] = {
        20.0, 120.0,
        framework::adsynLongestMovingDuration(kTimeSteps * kMillisecondsPerTimeStep,
                                              kOrchestraRates.controlRate)};
    StartingUiServices ui;
    const framework::ScopedUiServices installed(ui);
    const test_support::TemporaryDirectory directory;
    const std::vector<std::int16_t> frequencies = partialFrequencies(kPitchSteps);
    constexpr std::int32_t kStepsPerPartial = kTimeSteps / kPitchSteps;
    for (const double seconds : durations) {
        SCOPED_TRACE(testing::Message() << seconds << " s");
        ClassSound sound;
        sound.setFilename(
            directory.file("diagonal" + std::to_string(std::lround(seconds)) + ".vsk"));
        sound.setStepCounts(kTimeSteps, kPitchSteps);
        sound.setDurationSeconds(seconds);
        for (std::int32_t step = 1; step <= kTimeSteps; ++step) {
            sound.setAmplitude(step, (step - 1) / kStepsPerPartial + 1, 1.0);
        }

        ASSERT_GT(sound.soundfileRender(), 32);
        const auto samples = samplesOnceRendered(sound.soundFilename());
        ASSERT_TRUE(samples.has_value()) << "no complete sound file";
        const double stepSeconds = seconds / kTimeSteps;
        const double tolerance = std::max(seconds / 100.0, stepSeconds);
        for (std::int32_t p = 0; p < kPitchSteps; ++p) {
            SCOPED_TRACE(testing::Message() << frequencies[p] << " Hz");
            const auto sounding = framework::test_support::whenSounding(
                *samples, kOrchestraRates.sampleRate, frequencies[p],
                std::min(seconds / 200.0, 0.1));
            if (!sounding) {
                ADD_FAILURE() << "the partial never sounds";
                continue;
            }
            EXPECT_NEAR(sounding->start, p * kStepsPerPartial * stepSeconds, tolerance);
            EXPECT_NEAR(sounding->stop, (p + 1) * kStepsPerPartial * stepSeconds, tolerance);
        }
    }
}

} // namespace
} // namespace morvane::vesk
