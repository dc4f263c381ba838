// How loud Vesk's and Glimvarn's additive renders come out of Csound: for
// each of four renders, the peak of the sound file's 16-bit samples and the
// count of samples at full scale (clipped). The renders are the ones the
// render tests check:
//   - Vesk's Sierpinski model, 2048 time steps by 20 pitch steps over 20 s,
//     iterated 3,000,000 steps;
//   - the same model at 50 pitch steps over the longest duration Csound
//     plays 2048 time steps in (237.77 s);
//   - Glimvarn's additive synthesis of an all-white image of 64 columns and
//     50 rows, and of a black one whose lowest 10 rows are white, over 1 s.
//
// Usage: additive_render_levels [DIRECTORY]
// The files go to DIRECTORY when given (and stay there), else to a
// temporary directory. Csound must be installed; its messages go to
// standard error.

#include "additive_synthesis.h"
#include "framework/adsyn_limits.h"
#include "framework/tests/rendered_sound.h"
#include "framework/tests/temporary_directory.h"
#include "ifs_composer/model/class_vesk.h"
#include "ifs_composer/tests/sierpinski_model.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

using namespace morvane;
namespace ts = framework::test_support;

namespace {

constexpr std::uint64_t IterationSteps = 3000000;
constexpr auto RenderLimit = std::chrono::seconds(600);

void report(const char* name, const std::string& soundFile)
{
    if (!ts::renderEnds(soundFile, RenderLimit)) {
        std::printf("%-34s still rendering\n", name);
        return;
    }
    const std::optional<std::vector<std::int16_t>> samples = ts::waveSamples(soundFile);
    if (!samples) {
        std::printf("%-34s no sound file of 16-bit samples\n", name);
        return;
    }
    const ts::SoundLevel level = ts::soundLevel(*samples);
    std::printf("%-34s %10zu samples  peak %5d (%.3f of full scale)  %8zu clipped\n", name,
                samples->size(), level.peak, level.peakFraction(), level.clipped);
}

void renderSierpinski(const char* name, const std::string& directory, std::int32_t pitchSteps,
                      double seconds)
{
    vesk::ClassVesk model([] { return std::uint64_t{20240530}; });
    vesk::test_support::loadSierpinski(model);
    model.setFilename(directory + "/" + name + ".vsk");
    model.sound().setStepCounts(2048, pitchSteps);
    model.sound().setDurationSeconds(seconds);
    vesk::test_support::iterateSystem(model, IterationSteps);
    if (model.sound().soundfileRender() == 0) {
        std::printf("%-34s not rendered\n", name);
        return;
    }
    report(name, model.sound().soundFilename());
}

void renderImage(const char* name, const std::string& directory, std::int32_t firstWhiteRow)
{
    constexpr std::int32_t Width = 64;
    constexpr std::int32_t Height = 50;
    std::vector<std::uint32_t> words(static_cast<std::size_t>(Width) * Height, 0xFF000000u);
    for (std::size_t i = static_cast<std::size_t>(firstWhiteRow) * Width; i < words.size(); ++i)
        words[i] = 0xFFFFFFFFu;
    const std::string base = directory + "/" + name;
    if (glimvarn::writeAdditiveSynthesis(glimvarn::ImagePixels(Width, Height, words), base, 1.0,
                                         nullptr) != glimvarn::AdditiveFailure::None) {
        std::printf("%-34s files not written\n", name);
        return;
    }
    const framework::CsoundRender render = glimvarn::additiveRender(base, "Glimvarn");
    glimvarn::startAdditiveRender(render, framework::claimRender(render), nullptr);
    report(name, base + ".wav");
}

} // namespace

int main(int argc, char** argv)
{
    std::optional<ts::TemporaryDirectory> temporary;
    std::string directory;
    if (argc > 1) {
        directory = argv[1];
    } else {
        temporary.emplace();
        directory = temporary->path().string();
    }
    const double longest = framework::adsynLongestMovingDuration(2048.0 * 5.0, 44100.0);
    renderSierpinski("vesk-sierpinski-20-steps", directory, 20, 20.0);
    renderSierpinski("vesk-sierpinski-50-steps-longest", directory, 50, longest);
    renderImage("glimvarn-white-50-rows", directory, 0);
    renderImage("glimvarn-light-in-lowest-rows", directory, 40);
    return 0;
}
