// A 100,000-note score written as a MIDI file and read back through the
// score object's ExportMidi and ImportMidi.

#include "score.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace morvane::automation;
using namespace morvane::palvero;

namespace {

// The number of notes bigScore makes, the count importMidi checks each read against, and the items
// counted per iteration in both benchmarks.
constexpr int NoteCount = 100'000;

// Builds a score spread over instruments 1 to 16, with starts 0.05 apart, lengths from 0.04 to
// 0.10 and loudness from 40 to 89; for i = 17 the note is instrument 2, start 0.85, length 0.07,
// octave 6 + 17/12 ≈ 7.417, loudness 57.
Ref<CScore> bigScore()
{
    Ref<CScore> score = Ref<CScore>::share(new CScore);
    for (int i = 0; i < NoteCount; ++i)
        score->noteAdd(i % 16 + 1, i * 0.05, 0.04 + (i % 7) * 0.01, 6.0 + (i % 48) / 12.0,
                       40 + i % 50, 0.0);
    return score;
}

class MidiFilePath
{
public:
    // The process id in the file name gives each running process its own file.
    MidiFilePath()
        : m_path(std::filesystem::temp_directory_path() /
                 ("morvane-midi-bench-" + std::to_string(::getpid()) + ".mid"))
    {
    }
    ~MidiFilePath() { std::filesystem::remove(m_path); }
    std::string text() const { return m_path.string(); }

private:
    std::filesystem::path m_path;
};

void exportMidi(benchmark::State& state)
{
    const Ref<CScore> score = bigScore();
    const MidiFilePath path;
    for (auto _ : state)
        if (score->exportMidi(path.text()) != 0)
            state.SkipWithError("export failed");
    state.SetItemsProcessed(state.iterations() * NoteCount);
}
BENCHMARK(exportMidi)->Unit(benchmark::kMillisecond);

void importMidi(benchmark::State& state)
{
    const MidiFilePath path;
    bigScore()->exportMidi(path.text());
    const Ref<CScore> score = Ref<CScore>::share(new CScore);
    for (auto _ : state) {
        if (score->importMidi(path.text()) != 0 || score->noteCount() != NoteCount)
            state.SkipWithError("import failed");
        // The score is emptied outside the timed part, so each timed import starts from no notes
        // and its count check sees only what that import read.
        state.PauseTiming();
        score->setNoteCount(0);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * NoteCount);
}
BENCHMARK(importMidi)->Unit(benchmark::kMillisecond);

} // namespace
