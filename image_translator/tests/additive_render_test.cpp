#include "additive_limits.h"
#include "additive_synthesis.h"
#include "framework/program_names.h"
#include "framework/tests/scoped_environment.h"
#include "glimvarn_test_support.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

using namespace morvane;
using namespace morvane::glimvarn;
using framework::test_support::ScopedEnvironment;
using test_support::Canvas;
using test_support::readFile;
using test_support::rgb;
using test_support::WorkingDirectory;
namespace fs = std::filesystem;

namespace {

std::uint32_t littleEndian(const std::string& bytes, std::size_t offset, std::size_t width)
{
    std::uint32_t value = 0;
    for (std::size_t i = width; i-- > 0;)
        value = value << 8 | static_cast<unsigned char>(bytes.at(offset + i));
    return value;
}

// The samples of a 16-bit WAV file whose header tells their size.
std::optional<std::string> waveSamples(const std::string& bytes)
{
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return std::nullopt;
    std::size_t chunk = 12;
    while (chunk + 8 <= bytes.size()) {
        const std::uint32_t size = littleEndian(bytes, chunk + 4, 4);
        if (bytes.compare(chunk, 4, "data") == 0) {
            if (chunk + 8 + size > bytes.size())
                return std::nullopt;
            return bytes.substr(chunk + 8, size);
        }
        chunk += 8 + size + size % 2;
    }
    return std::nullopt;
}

// Whether a process's command line names the file.
bool processRunningWith(const std::string& file)
{
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
        const std::string commandLine = readFile((entry.path() / "cmdline").string());
        std::size_t start = 0;
        while (start < commandLine.size()) {
            const std::size_t end = commandLine.find('\0', start);
            if (commandLine.compare(start, end - start, file) == 0)
                return true;
            start = end == std::string::npos ? commandLine.size() : end + 1;
        }
    }
    return false;
}

} // namespace

// The samples of the WAV file that Csound writes from base's files, once
// that Csound has ended.
std::optional<std::string> samplesOnceRendered(const std::string& base)
{
    for (int attempt = 0; attempt < 3000; ++attempt) {
        if (!processRunningWith(base + ".orc"))
            return waveSamples(readFile(base + ".wav"));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
}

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
        startAdditiveRender(base, "Glimvarn", nullptr);

        const std::optional<std::string> samples = samplesOnceRendered(base);
        ASSERT_TRUE(samples) << "no complete WAV file";
        const double expectedBytes = std::round(c.duration * 44100.0) * 2.0;
        EXPECT_NEAR(static_cast<double>(samples->size()), expectedBytes, expectedBytes / 100.0);
        EXPECT_NE(samples->find_first_not_of('\0'), std::string::npos) << "the render is silent";
    }
}
