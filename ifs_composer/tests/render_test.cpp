#include "framework/csound_render.h"
#include "ifs_composer/model/class_sound.h"
#include "vesk_test_support.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <thread>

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

std::uint32_t littleEndian32(const std::string& bytes, std::size_t offset)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + i]))
                 << (8 * i);
    }
    return value;
}

// The 16-bit samples of a canonical WAV file whose header tells its sizes,
// or nothing while the header is not complete.
std::optional<std::vector<std::int16_t>> completeSamples(const std::string& path)
{
    const std::string bytes = test_support::readBytes(path);
    constexpr std::size_t kHeaderSize = 44;
    if (bytes.size() < kHeaderSize || bytes.compare(0, 4, "RIFF") != 0 ||
        bytes.compare(8, 4, "WAVE") != 0 || littleEndian32(bytes, 4) != bytes.size() - 8) {
        return std::nullopt;
    }
    const std::size_t data = bytes.find("data", 12);
    if (data == std::string::npos || littleEndian32(bytes, data + 4) != bytes.size() - data - 8) {
        return std::nullopt;
    }
    std::vector<std::int16_t> samples((bytes.size() - data - 8) / 2);
    std::memcpy(samples.data(), bytes.data() + data + 8, samples.size() * 2);
    return samples;
}

// Csound runs on its own; waits, within bounds, for the whole of a sound
// file of the number of samples.
std::optional<std::vector<std::int16_t>> samplesOnceWritten(const std::string& path,
                                                            std::size_t count)
{
    std::optional<std::vector<std::int16_t>> samples;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
        samples = completeSamples(path);
        if (samples && samples->size() >= count) {
            break;
        }
        std::this_thread::sleep_for(20ms);
    }
    return samples;
}

int peakOf(const std::vector<std::int16_t>& samples)
{
    int peak = 0;
    for (const std::int16_t sample : samples) {
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    }
    return peak;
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
        samplesOnceWritten(directory.file("tone.wav"), kSamples);
    ASSERT_TRUE(samples.has_value()) << "no complete tone.wav";
    EXPECT_EQ(samples->size(), kSamples);
    EXPECT_GT(peakOf(*samples), 1000) << "the sound is silent";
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
        const auto samples = samplesOnceWritten(
            directory.file(name + ".wav"), static_cast<std::size_t>(c.seconds * 44100.0 + 0.5));
        ASSERT_TRUE(samples.has_value()) << "no complete sound file";
        EXPECT_GT(peakOf(*samples), 0) << "the sound is silent";
    }
}

} // namespace
} // namespace morvane::vesk
