#include "additive_synthesis.h"
#include "framework/program_names.h"
#include "framework/tests/scoped_environment.h"
#include "glimvarn_test_support.h"

#include <chrono>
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

// Csound 6 plays a bitmap small enough for its adsyn: at most 50 rows (one
// partial each), and a speed factor near 1 (20 columns of 10 ms over 0.2 s).
TEST(AdditiveRender, CsoundRendersASmallImage)
{
    if (framework::locateProgram("csound").failure != 0)
        GTEST_SKIP() << "csound is not installed";
    const ScopedEnvironment realCsound("MORVANE_CSOUND", std::nullopt);
    const WorkingDirectory directory;
    Canvas canvas(20, 4);
    for (std::int32_t y = 0; y < 4; ++y)
        canvas.bar(y, 0, 19, rgb(50, 100, 200));
    ASSERT_EQ(writeAdditiveSynthesis(canvas.pixels(), "render", 0.2, nullptr),
              AdditiveFailure::None);
    startAdditiveRender("render", "Glimvarn", nullptr);

    // 0.2 s of 16-bit mono samples at 44100 Hz.
    constexpr std::size_t ExpectedBytes = 8820 * 2;
    std::optional<std::string> samples;
    for (int attempt = 0; attempt < 600; ++attempt) {
        if (!processRunningWith("render.orc")) {
            samples = waveSamples(readFile("render.wav"));
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(samples) << "no complete WAV file";
    EXPECT_NEAR(static_cast<double>(samples->size()), ExpectedBytes, ExpectedBytes / 100.0);
    EXPECT_NE(samples->find_first_not_of('\0'), std::string::npos) << "the render is silent";
}
