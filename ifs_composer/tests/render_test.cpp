#include "framework/csound_render.h"
#include "ifs_composer/model/class_sound.h"
#include "vesk_test_support.h"

#include <chrono>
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

    // Csound runs on its own; wait, within bounds, for its whole file.
    constexpr std::size_t kSamples = 22050;
    std::optional<std::vector<std::int16_t>> samples;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
        samples = completeSamples(directory.file("tone.wav"));
        if (samples && samples->size() >= kSamples) {
            break;
        }
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(samples.has_value()) << "no complete tone.wav";
    EXPECT_EQ(samples->size(), kSamples);
    int peak = 0;
    for (const std::int16_t sample : *samples) {
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    }
    EXPECT_GT(peak, 1000) << "the sound is silent";
}

} // namespace
} // namespace morvane::vesk
