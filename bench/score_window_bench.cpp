// The score window's display of 1,000,000 notes on a 1920 × 1080 window, and
// ScaleActualToTarget of the same notes.

#include "automation/ref.h"
#include "score.h"
#include "window/piano_roll.h"

#include <benchmark/benchmark.h>
#include <cstdint>

using namespace morvane::automation;
using namespace morvane::palvero;

namespace {

constexpr std::int32_t NoteCount = 1'000'000;

// Notes spread over the default target extent by a fixed sequence, so that
// every run draws the same picture.
Ref<CScore> largeScore()
{
    Ref<CScore> score = Ref<CScore>::share(new CScore);
    std::uint32_t state = 12345;
    const auto next = [&state](double low, double high) {
        state = state * 1664525u + 1013904223u;
        return low + (high - low) * (state >> 8) / double(1u << 24);
    };
    for (std::int32_t i = 0; i < NoteCount; ++i)
        score->noteAdd(next(1, 5), next(0, 240), next(0.125, 4.125), next(6, 12), next(36, 84),
                       next(-0.25, 1.25));
    return score;
}

// Paints of the whole window, as a resize or a refresh of an unchanged score
// asks for them: the window keeps its piano roll between paints.
void renderPianoRollOfAMillionNotes(benchmark::State& state)
{
    Ref<CScore> score = largeScore();
    PianoRoll pianoRoll;
    for (auto _ : state) {
        const QImage& picture = pianoRoll.render(score->data(), 1920, 1080, 0, 1920);
        benchmark::DoNotOptimize(picture.constBits());
    }
}
BENCHMARK(renderPianoRollOfAMillionNotes)->Unit(benchmark::kMillisecond);

// The same after every change of the notes, which makes the paint find the
// extent of the notes again.
void renderPianoRollOfChangedNotes(benchmark::State& state)
{
    Ref<CScore> score = largeScore();
    PianoRoll pianoRoll;
    for (auto _ : state) {
        score->data().notes[0].setPan(0.0);
        const QImage& picture = pianoRoll.render(score->data(), 1920, 1080, 0, 1920);
        benchmark::DoNotOptimize(picture.constBits());
    }
}
BENCHMARK(renderPianoRollOfChangedNotes)->Unit(benchmark::kMillisecond);

// A paint of a strip of 100 columns, as when part of the window is uncovered,
// once the index by start has been made by the first such paint.
void renderPianoRollStrip(benchmark::State& state)
{
    Ref<CScore> score = largeScore();
    PianoRoll pianoRoll;
    pianoRoll.render(score->data(), 1920, 1080, 900, 1000);
    for (auto _ : state) {
        const QImage& picture = pianoRoll.render(score->data(), 1920, 1080, 900, 1000);
        benchmark::DoNotOptimize(picture.constBits());
    }
}
BENCHMARK(renderPianoRollStrip)->Unit(benchmark::kMillisecond);

void scaleActualToTargetOfAMillionNotes(benchmark::State& state)
{
    Ref<CScore> score = largeScore();
    for (auto _ : state) {
        score->scaleActualToTarget();
        benchmark::DoNotOptimize(score->data().notes.front().start());
    }
}
BENCHMARK(scaleActualToTargetOfAMillionNotes)->Unit(benchmark::kMillisecond);

} // namespace
