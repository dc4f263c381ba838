// How Vesk's and Glimvarn's additive renders come out of Csound, as each
// program writes them ("after") and with adsyn given the orchestra's
// steady speed factor, as the orchestras did before they stepped through
// the data ("before"). For each render: the peak of the sound file's
// 16-bit samples, the count of samples at full scale (clipped), the share
// of the data played, and how far the partials start sounding from where
// their data puts them (the largest error, in seconds and as a part of the
// duration). The cases:
//   - Vesk's Sierpinski model, 2048 time steps by 20 pitch steps over 20 s,
//     iterated 3,000,000 steps, and at 50 pitch steps over the longest
//     duration Csound plays 2048 time steps in (237.77 s);
//   - a diagonal model of 2048 time steps by 50 pitch steps, one cell lit
//     in each time step, from the lowest pitch step to the highest, over
//     20 s, 120 s and 237.77 s;
//   - Glimvarn's additive synthesis of an all-white image of 64 columns and
//     50 rows, and of a black one whose lowest 10 rows are white, over 1 s;
//   - a black image of 1600 columns and 50 rows, white in columns 1100 to
//     1599, over 120 s and Glimvarn's default 240 s.
// The onsets are measured on the partials at least a hundredth as loud as
// the loudest that stand far enough apart in frequency to be told apart
// over a tenth of a second. The share played is
// read from the one whose data starts last (at least a tenth into the
// data): where its start belongs over where it starts; "-" where no
// partial starts that late. Where a partial never sounds, the share is
// less than the place of the first such.
//
// Usage: additive_render_levels [DIRECTORY]
// The files go to DIRECTORY when given (and stay there), else to a
// temporary directory. Csound must be installed; its messages go to
// standard error.

#include "additive_synthesis.h"
#include "framework/adsyn_limits.h"
#include "framework/csound_render.h"
#include "framework/number_text.h"
#include "framework/tests/rendered_sound.h"
#include "framework/tests/temporary_directory.h"
#include "ifs_composer/model/class_vesk.h"
#include "ifs_composer/tests/sierpinski_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

using namespace morvane;
namespace ts = framework::test_support;

namespace {

constexpr std::uint64_t IterationSteps = 3000000;
constexpr auto RenderLimit = std::chrono::seconds(900);
constexpr double SampleRate = 44100.0;
constexpr std::int32_t TimeSteps = 2048;
constexpr std::int32_t ImageRows = 50;

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// One partial of the data: its frequency, its loudest amplitude word, and
// the time of its first point at least half as loud, with the time of the
// point before it.
struct PartialStart
{
    double frequency = 0.0;
    std::int16_t loudestWord = 0;
    double firstLoudMilliseconds = 0.0;
    double previousMilliseconds = 0.0;
};

// The partials of an ".ads" file that ever sound, among them only those at
// least a hundredth as loud as the loudest: quieter ones drown in its
// neighbours.
std::vector<PartialStart> loudPartials(const std::string& dataFile)
{
    const std::string bytes = readFile(dataFile);
    std::vector<std::int16_t> words(bytes.size() / 2);
    for (std::size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<std::int16_t>(ts::littleEndianNumber(bytes, 2 * i, 2));
    std::vector<PartialStart> partials;
    std::size_t at = 0;
    while (at < words.size() && words[at] == -1) {
        // Time and amplitude pairs up to the end marker, which stands where
        // a time would.
        const std::size_t first = ++at;
        while (at + 1 < words.size() && words[at] != 32767)
            at += 2;
        PartialStart partial;
        for (std::size_t point = first; point < at; point += 2)
            partial.loudestWord = std::max(partial.loudestWord, words[point + 1]);
        double previous = 0.0;
        for (std::size_t point = first; point < at; point += 2) {
            if (2 * static_cast<std::int32_t>(words[point + 1]) >= partial.loudestWord) {
                partial.firstLoudMilliseconds = words[point];
                partial.previousMilliseconds = previous;
                break;
            }
            previous = words[point];
        }
        // Past the end marker and the frequency track's marker to its first
        // time, then its frequency.
        at += 2;
        if (partial.loudestWord > 0 && at + 1 < words.size()) {
            partial.frequency = words[at + 1];
            partials.push_back(partial);
        }
        while (at < words.size() && words[at] != 32767)
            at += 2;
        ++at;
    }
    std::int16_t loudest = 0;
    for (const PartialStart& partial : partials)
        loudest = std::max(loudest, partial.loudestWord);
    std::erase_if(partials, [loudest](const PartialStart& partial) {
        return 100 * static_cast<std::int32_t>(partial.loudestWord) < loudest;
    });
    return partials;
}

// The number after "name =" in the orchestra text.
double orchestraNumber(const std::string& orchestra, const std::string& name)
{
    const std::size_t at = orchestra.find(name + " =");
    return at == std::string::npos ? 0.0
                                   : framework::parseLeadingDouble(
                                         std::string_view(orchestra).substr(at + name.size() + 2));
}

struct Timing
{
    // As printed; "-" where no partial tells.
    std::string sharePlayed = "-";
    std::string onsetError = "-";
};

// The share of the data played, and the largest onset error, of a render of
// duration seconds of the data that the orchestra plays.
Timing measureTiming(const std::vector<std::int16_t>& samples, const std::string& dataFile,
                     const std::string& orchestraFile, double duration)
{
    const std::string orchestra = readFile(orchestraFile);
    const double dataMilliseconds =
        orchestraNumber(orchestra, "icolumns") * orchestraNumber(orchestra, "imspercolumn");
    if (!(dataMilliseconds > 0.0))
        return {};
    Timing timing;
    double largestError = 0.0;
    bool silentPartial = false;
    bool soundingPartial = false;
    double latestStart = 0.0;
    std::optional<double> latestMeasured;
    // The earliest place, in seconds, of a partial that never sounds.
    std::optional<double> earliestSilent;
    const std::vector<PartialStart> partials = loudPartials(dataFile);
    const double window = std::min(duration / 200.0, 0.1);
    // A window tells apart frequencies some four times the inverse of its
    // length apart; closer partials are left out.
    const auto standsApart = [&](const PartialStart& partial) {
        return std::none_of(partials.begin(), partials.end(), [&](const PartialStart& other) {
            return &other != &partial &&
                   std::fabs(other.frequency - partial.frequency) < 4.0 / window;
        });
    };
    for (const PartialStart& partial : partials) {
        if (!standsApart(partial))
            continue;
        // The amplitude rises from the point before the first loud one:
        // half-way it is about half as loud as there.
        const double belongs = (partial.firstLoudMilliseconds + partial.previousMilliseconds) /
                               2.0 / dataMilliseconds * duration;
        const auto sounding = ts::whenSounding(samples, SampleRate, partial.frequency, window);
        if (!sounding) {
            silentPartial = true;
            earliestSilent = std::min(earliestSilent.value_or(duration), belongs);
        } else {
            soundingPartial = true;
            largestError = std::max(largestError, std::fabs(sounding->start - belongs));
        }
        if (belongs >= duration / 10.0 && belongs > latestStart) {
            latestStart = belongs;
            latestMeasured = sounding ? std::optional<double>(sounding->start) : std::nullopt;
        }
    }
    char text[64];
    if (earliestSilent) {
        std::snprintf(text, sizeof text, "< %.1f %%", 100.0 * *earliestSilent / duration);
        timing.sharePlayed = text;
    } else if (latestMeasured) {
        std::snprintf(text, sizeof text, "%.1f %%", 100.0 * latestStart / *latestMeasured);
        timing.sharePlayed = text;
    }
    if (!soundingPartial) {
        if (silentPartial)
            timing.onsetError = "no partial sounds";
        return timing;
    }
    std::snprintf(text, sizeof text, "%s%.3f s (%.2f %%)", silentPartial ? "silent, " : "",
                  largestError, 100.0 * largestError / duration);
    timing.onsetError = text;
    return timing;
}

// Renders the three files with Csound, the sound going to soundFile.
bool render(const std::string& soundFile, const std::string& orchestraFile,
            const std::string& scoreFile)
{
    const framework::CsoundRender csound{
        .arguments = {"csound", "-WHRo", soundFile, orchestraFile, scoreFile},
        .scoreFile = scoreFile,
        .soundFile = soundFile,
        .messageCaption = "additive_render_levels",
        .fixedLoudness = true};
    // The claim ends with the start, before the wait.
    const std::int32_t started =
        framework::startCsoundRender(csound, framework::claimRender(csound)).result;
    return started > 32 && ts::renderEnds(soundFile, RenderLimit);
}

void reportRender(const char* name, const char* when, const std::string& soundFile,
                  const std::string& dataFile, const std::string& orchestraFile, double duration)
{
    const std::optional<std::vector<std::int16_t>> samples = ts::waveSamples(soundFile);
    if (!samples) {
        std::printf("%-34s %-6s no sound file of 16-bit samples\n", name, when);
        return;
    }
    const ts::SoundLevel level = ts::soundLevel(*samples);
    const Timing timing = measureTiming(*samples, dataFile, orchestraFile, duration);
    std::printf("%-34s %-6s %9.2f s  peak %5d (%.3f)  %6zu clipped  played %-9s  onset error %s\n",
                name, when, static_cast<double>(samples->size()) / SampleRate, level.peak,
                level.peakFraction(), level.clipped, timing.sharePlayed.c_str(),
                timing.onsetError.c_str());
    std::fflush(stdout);
}

// Renders the files that a program wrote for base, before and after: the
// orchestra before gives adsyn the steady speed factor.
void report(const char* name, const std::string& base, const std::string& dataFile, double duration)
{
    const std::string orchestraFile = base + ".orc";
    std::string before = readFile(orchestraFile);
    const std::string stepped = "ifrequencyfactor, kspeed,";
    if (const std::size_t at = before.find(stepped); at != std::string::npos)
        before.replace(at, stepped.size(), "ifrequencyfactor, ispeedfactor,");
    std::ofstream(base + "-before.orc", std::ios::binary) << before;
    if (!render(base + "-before.wav", base + "-before.orc", base + ".sco"))
        std::printf("%-34s before not rendered\n", name);
    else
        reportRender(name, "before", base + "-before.wav", dataFile, base + "-before.orc",
                     duration);
    if (!ts::renderEnds(base + ".wav", RenderLimit))
        std::printf("%-34s after  still rendering\n", name);
    else
        reportRender(name, "after", base + ".wav", dataFile, orchestraFile, duration);
}

void renderModel(const char* name, vesk::ClassVesk& model, const std::string& directory,
                 double seconds)
{
    model.setFilename(directory + "/" + name + ".vsk");
    model.sound().setDurationSeconds(seconds);
    if (model.sound().soundfileRender() == 0) {
        std::printf("%-34s not rendered\n", name);
        return;
    }
    const std::string base = model.sound().soundFilename();
    report(name, base.substr(0, base.size() - 4), model.sound().hetroFilename(), seconds);
}

void renderSierpinski(const char* name, const std::string& directory, std::int32_t pitchSteps,
                      double seconds)
{
    vesk::ClassVesk model([] { return std::uint64_t{20240530}; });
    vesk::test_support::loadSierpinski(model);
    model.sound().setStepCounts(TimeSteps, pitchSteps);
    vesk::test_support::iterateSystem(model, IterationSteps);
    renderModel(name, model, directory, seconds);
}

void renderDiagonal(const char* name, const std::string& directory, double seconds)
{
    constexpr std::int32_t PitchSteps = 50;
    vesk::ClassVesk model([] { return std::uint64_t{20240530}; });
    model.sound().setStepCounts(TimeSteps, PitchSteps);
    for (std::int32_t step = 1; step <= TimeSteps; ++step)
        model.sound().setAmplitude(step, (step - 1) * PitchSteps / TimeSteps + 1, 1.0);
    renderModel(name, model, directory, seconds);
}

// An image of width columns and 50 rows, white from firstWhiteRow down in
// columns firstWhiteColumn to the last, black elsewhere.
void renderImage(const char* name, const std::string& directory, std::int32_t width,
                 std::int32_t firstWhiteRow, std::int32_t firstWhiteColumn, double seconds)
{
    std::vector<std::uint32_t> words(static_cast<std::size_t>(width) * ImageRows, 0xFF000000u);
    for (std::int32_t row = firstWhiteRow; row < ImageRows; ++row)
        for (std::int32_t column = firstWhiteColumn; column < width; ++column)
            words[static_cast<std::size_t>(row) * width + column] = 0xFFFFFFFFu;
    const std::string base = directory + "/" + name;
    if (glimvarn::writeAdditiveSynthesis(glimvarn::ImagePixels(width, ImageRows, words), base,
                                         seconds, nullptr) != glimvarn::AdditiveFailure::None) {
        std::printf("%-34s files not written\n", name);
        return;
    }
    const framework::CsoundRender render = glimvarn::additiveRender(base, "Glimvarn");
    glimvarn::startAdditiveRender(render, framework::claimRender(render), nullptr);
    report(name, base, base + ".ads", seconds);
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
    const double longest = framework::adsynLongestMovingDuration(TimeSteps * 5.0, SampleRate);
    renderSierpinski("vesk-sierpinski-20-steps", directory, 20, 20.0);
    renderSierpinski("vesk-sierpinski-50-steps-longest", directory, 50, longest);
    renderDiagonal("vesk-diagonal-20s", directory, 20.0);
    renderDiagonal("vesk-diagonal-120s", directory, 120.0);
    renderDiagonal("vesk-diagonal-longest", directory, longest);
    renderImage("glimvarn-white-50-rows", directory, 64, 0, 0, 1.0);
    renderImage("glimvarn-light-in-lowest-rows", directory, 64, 40, 0, 1.0);
    renderImage("glimvarn-band-1100-1599-120s", directory, 1600, 0, 1100, 120.0);
    renderImage("glimvarn-band-1100-1599-240s", directory, 1600, 0, 1100, 240.0);
    return 0;
}
