// Writes and reads a score of a million notes as Csound score text through
// ExportScore and ImportScore. The score file goes to the path named by
// MORVANE_BENCH_SCORE, where it stays for csound_sort_compare.sh, or else to
// a temporary file that is removed afterwards.

#include "score.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace morvane::automation;
using namespace morvane::palvero;

namespace {

constexpr std::int32_t NoteCount = 1'000'000;

class ScoreFile
{
public:
    ScoreFile()
    {
        if (const char* named = std::getenv("MORVANE_BENCH_SCORE"); named && *named) {
            m_path = named;
            m_keep = true;
        } else {
            m_path = (std::filesystem::temp_directory_path() /
                      ("morvane-csound-bench-" + std::to_string(::getpid()) + ".sco"))
                         .string();
        }
    }
    ~ScoreFile()
    {
        if (!m_keep)
            std::filesystem::remove(m_path);
    }

    const std::string& path() const { return m_path; }

private:
    std::string m_path;
    bool m_keep = false;
};

const ScoreFile& scoreFile()
{
    static const ScoreFile file;
    return file;
}

// A million notes of six p-fields over four instruments, with pitches that
// step through four octaves and loudness and pan that vary.
Ref<CScore> millionNoteScore()
{
    Ref<CScore> score = Ref<CScore>::share(new CScore);
    score->setFunctions("f1 0 4096 10 1");
    score->data().notes.reserve(NoteCount);
    for (std::int32_t i = 0; i < NoteCount; ++i)
        score->noteAdd(1 + i % 4, i * 0.125, 0.25 + (i % 7) * 0.125, 6 + (i % 48) / 12.0,
                       60 + i % 30, (i % 21 - 10) / 10.0);
    return score;
}

void exportScore(benchmark::State& state)
{
    Ref<CScore> score = millionNoteScore();
    for (auto _ : state) {
        if (score->exportScore(scoreFile().path()) != 0)
            state.SkipWithError("ExportScore failed");
    }
    state.SetItemsProcessed(state.iterations() * NoteCount);
}
BENCHMARK(exportScore)->Unit(benchmark::kMillisecond)->UseRealTime();

void importScore(benchmark::State& state)
{
    if (millionNoteScore()->exportScore(scoreFile().path()) != 0)
        state.SkipWithError("ExportScore failed");
    Ref<CScore> score = Ref<CScore>::share(new CScore);
    for (auto _ : state) {
        if (score->importScore(scoreFile().path()) != 0)
            state.SkipWithError("ImportScore failed");
        state.PauseTiming();
        if (score->noteCount() != NoteCount)
            state.SkipWithError("ImportScore read a different number of notes");
        score->setNoteCount(0);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * NoteCount);
}
BENCHMARK(importScore)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
