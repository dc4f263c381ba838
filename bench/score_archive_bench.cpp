// Export and Import of a score archive of 1,000,000 notes through the score
// object's members, in bytes of archive per second; and the same archive
// stored to and loaded from memory, which leaves out the file system.

#include "framework/archive_stream.h"
#include "framework/tests/temporary_directory.h"
#include "model/score_archive.h"
#include "score.h"

#include <benchmark/benchmark.h>
#include <filesystem>

using namespace morvane::automation;
using namespace morvane::palvero;
using morvane::framework::test_support::TemporaryDirectory;

namespace {

// Also the count that importArchive expects the score to hold after its imports.
constexpr std::int32_t NoteCount = 1'000'000;

// Four instruments in turn, a note every 0.25 of length 0.5, octaves stepping in twelfths from 6
// over 72 steps, loudness 40 to 69; for i = 73 the note is instrument 2, start 18.25, octave 6 +
// 1/12 ≈ 6.083, loudness 43.
Ref<CScore> largeScore()
{
    Ref<CScore> score = Ref<CScore>::share(new CScore);
    for (std::int32_t i = 0; i < NoteCount; ++i)
        score->noteAdd(1 + i % 4, i * 0.25, 0.5, 6 + (i % 72) / 12.0, 40 + i % 30, 0);
    return score;
}

void exportArchive(benchmark::State& state)
{
    TemporaryDirectory directory;
    const std::string path = directory.file("large.osc");
    Ref<CScore> score = largeScore();
    for (auto _ : state) {
        if (score->exportFile(path) != 0)
            state.SkipWithError("export failed");
    }
    // The rate uses the size of the file the last export left, times the number of exports.
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(exportArchive)->Unit(benchmark::kMillisecond)->UseRealTime();

void importArchive(benchmark::State& state)
{
    TemporaryDirectory directory;
    const std::string path = directory.file("large.osc");
    largeScore()->exportFile(path);
    Ref<CScore> score = Ref<CScore>::share(new CScore);
    for (auto _ : state) {
        if (score->importFile(path) != 0)
            state.SkipWithError("import failed");
    }
    // Checked once after the loop, on the score as the last import left it; a timed import that
    // fails is reported inside the loop.
    if (score->noteCount() != NoteCount)
        state.SkipWithError("the imported score lost notes");
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(importArchive)->Unit(benchmark::kMillisecond)->UseRealTime();

void storeToMemory(benchmark::State& state)
{
    Ref<CScore> score = largeScore();
    std::string bytes;
    for (auto _ : state) {
        // Cleared on every pass, so after the loop bytes holds one archive, whose size gives the
        // rate.
        bytes.clear();
        morvane::framework::ArchiveWriter archive(bytes);
        storeScore(archive, score->data());
        // Closing the archive is part of the timed work.
        archive.close();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(storeToMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

void loadFromMemory(benchmark::State& state)
{
    // The inner block ends the writer's life before any reader is made over the bytes.
    std::string bytes;
    {
        morvane::framework::ArchiveWriter archive(bytes);
        storeScore(archive, largeScore()->data());
    }
    // The same empty ScoreData goes to every load; being const, no load can change it between
    // passes.
    const ScoreData current;
    for (auto _ : state) {
        morvane::framework::ArchiveReader archive{std::string_view(bytes)};
        // Keeps the result of each load from being thrown away unused.
        benchmark::DoNotOptimize(loadScore(archive, current));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(loadFromMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
