// Glimvarn's two translations of a 3840 x 2160 screen shot: into notes with
// four voices, sent through the client binding to a stand-in score that
// counts them or to the score server's own score object in this process;
// and into additive-synthesis data, encoded in memory or written as the
// three files.

#include "additive_synthesis.h"
#include "ads_encoder.h"
#include "framework/tests/temporary_directory.h"
#include "score.h"
#include "score_driver.h"
#include "score_stand_ins.h"
#include "score_translation.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <vector>

using namespace morvane;
using namespace morvane::glimvarn;

namespace {

constexpr std::int32_t Width = 3840;
constexpr std::int32_t Height = 2160;

std::uint32_t rgb(std::uint32_t red, std::uint32_t green, std::uint32_t blue)
{
    return 0xFF000000u | red << 16 | green << 8 | blue;
}

// A desktop: a background shading from blue to teal, windows of flat
// colours with title bars and lines of "text" in their bodies, and a photo
// of bright blocks that change from column to column.
std::vector<std::uint32_t> screenShot()
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(Width) * Height);
    for (std::int32_t y = 0; y < Height; ++y)
        for (std::int32_t x = 0; x < Width; ++x)
            pixels[static_cast<std::size_t>(y) * Width + x] =
                rgb(20, static_cast<std::uint32_t>(60 + 120 * x / Width),
                    static_cast<std::uint32_t>(200 - 100 * y / Height));

    std::uint32_t seed = 12345;
    const auto next = [&seed](std::uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    for (int window = 0; window < 24; ++window) {
        const auto left = static_cast<std::int32_t>(next(Width - 800));
        const auto top = static_cast<std::int32_t>(next(Height - 600));
        const auto width = static_cast<std::int32_t>(300 + next(500));
        const auto height = static_cast<std::int32_t>(200 + next(400));
        const std::uint32_t title = rgb(next(256), next(256), next(256));
        const std::uint32_t body = rgb(200 + next(56), 200 + next(56), 200 + next(56));
        for (std::int32_t y = top; y < top + height; ++y) {
            for (std::int32_t x = left; x < left + width; ++x) {
                std::uint32_t colour = y < top + 24 ? title : body;
                // Rows of glyphs: dark dots in the body's text lines.
                if (y >= top + 32 && (y - top) % 18 < 10 && next(4) == 0)
                    colour = rgb(30, 30, 30);
                pixels[static_cast<std::size_t>(y) * Width + x] = colour;
            }
        }
    }
    for (std::int32_t y = 1200; y < 2000; ++y)
        for (std::int32_t x = 1000; x < 2200; ++x)
            pixels[static_cast<std::size_t>(y) * Width + x] =
                rgb(128 + (x * 7 + y / 8 * 13) % 128, 128 + (x * 3 + y / 8 * 5) % 128,
                    128 + (y / 8 * 11) % 128);
    return pixels;
}

const std::vector<std::uint32_t>& shot()
{
    static const std::vector<std::uint32_t> pixels = screenShot();
    return pixels;
}

using client::testing::CountingScore;

void toNotes(benchmark::State& state, automation::Dispatch* scoreObject)
{
    const ImagePixels image(Width, Height, shot());
    client::CScoreDriver score;
    score.attach(automation::Ref<automation::Dispatch>::share(scoreObject));
    std::int32_t notes = 0;
    for (auto _ : state) {
        score.setNoteCount(0);
        notes = translateToNotes(
            image, ScoreTranslationSettings(),
            [&score](const CNoteRecord& note) {
                score.noteAdd(note.instrument, note.start, note.length, note.octave, note.decibels,
                              note.pan);
            },
            [](std::int32_t, std::int32_t) {});
    }
    state.SetItemsProcessed(state.iterations() * Width * Height);
    state.counters["notes"] = notes;
}
BENCHMARK_CAPTURE(toNotes, countingScore, new CountingScore)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(toNotes, scoreServerInProcess, new palvero::CScore)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void adsInMemory(benchmark::State& state)
{
    const ImagePixels image(Width, Height, shot());
    std::string data;
    data.reserve(Height * (8 * std::size_t{Width} + 8));
    for (auto _ : state) {
        data.clear();
        AdsEncoder encoder(image);
        while (!encoder.finished())
            encoder.appendNextRecord(data);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data.size()));
}
BENCHMARK(adsInMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

void adsFiles(benchmark::State& state)
{
    const ImagePixels image(Width, Height, shot());
    const framework::test_support::TemporaryDirectory directory;
    const std::string base = directory.file("shot");
    for (auto _ : state)
        writeAdditiveSynthesis(image, base, 240.0, [](std::int32_t) {});
    state.SetBytesProcessed(state.iterations() * Height * (8 * std::int64_t{Width} + 8));
}
BENCHMARK(adsFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
