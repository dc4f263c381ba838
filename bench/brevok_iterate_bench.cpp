// Brevok's Iterate on a rule set whose last generation holds 10 million
// words: the rewriting of the generations through the work files, the
// interpretation of 10 million turtle words, and the whole Iterate;
// Iterate over many generations of a single word; and Iterate on a rule set
// that doubles its text every generation, until it reaches its limit. The
// notes go to a stand-in score that counts them, or to the score server's
// own score object in this process.

#include "brevokic.h"
#include "framework/tests/temporary_directory.h"
#include "generation_files.h"
#include "score.h"
#include "score_stand_ins.h"

#include <benchmark/benchmark.h>
#include <filesystem>

using namespace morvane;
using namespace morvane::brevok;

namespace {

constexpr std::int32_t Generations = 7;
constexpr std::int64_t LastGenerationWords = 10'000'000;
// Ten turtle words, three of them notes.
constexpr const char* TurtleWords = "n +s0.25 [ +o0.0833 n ] *d1.01 +p0.1 n -s0.1";

// Each generation has ten times the words of the one before; the seventh
// is made of turtle words.
LSystem tenfoldRules()
{
    LSystem lsystem;
    lsystem.axiom.assign(1, 'a');
    lsystem.iterationCount = Generations;
    const std::string symbols = "abcdefg";
    for (std::size_t i = 0; i + 1 < symbols.size(); ++i) {
        std::string tenWords;
        for (int word = 0; word < 10; ++word)
            tenWords += std::string(word ? " " : "") + symbols[i + 1];
        lsystem.setReplacement(std::string(1, symbols[i]), tenWords);
    }
    lsystem.setReplacement("g", TurtleWords);
    return lsystem;
}

using client::testing::CountingScore;

// The work files live in a directory of their own.
class BenchDirectory
{
public:
    BenchDirectory() : m_previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(m_directory.path());
    }
    ~BenchDirectory() { std::filesystem::current_path(m_previous); }

private:
    framework::test_support::TemporaryDirectory m_directory;
    std::filesystem::path m_previous;
};

void rewriting(benchmark::State& state)
{
    const BenchDirectory directory;
    const LSystem lsystem = tenfoldRules();
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        GenerationFiles files{WorkLimits()};
        RunCheckpoint checkpoint{nullptr};
        files.writeAxiom(lsystem.axiom);
        for (std::int32_t pass = 0; pass < lsystem.iterationCount; ++pass) {
            files.finishGeneration();
            files.startPass();
            files.rewritePass(lsystem, checkpoint);
        }
        files.finishGeneration();
        files.removeSource();
        files.keepLastGeneration();
        bytes += files.bytesWritten();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(rewriting)->Unit(benchmark::kMillisecond)->UseRealTime();

automation::Ref<CBrevokic> documentOver(automation::Dispatch* score)
{
    return automation::Ref<CBrevokic>::share(
        new CBrevokic(automation::Ref<automation::Dispatch>::share(score)));
}

// The last generation, line by line as the rewriting writes it, as the
// axiom of a document with no generations to rewrite: Iterate writes it out
// once and interprets it.
void interpretation(benchmark::State& state)
{
    const BenchDirectory directory;
    auto* score = new CountingScore;
    const auto document = documentOver(score);
    std::string lastGeneration;
    for (std::int64_t words = 0; words < LastGenerationWords; words += 10) {
        lastGeneration += TurtleWords;
        lastGeneration += "\r\n";
    }
    document->setAxiom(lastGeneration);
    for (auto _ : state)
        document->iterate();
    state.SetItemsProcessed(state.iterations() * LastGenerationWords);
    state.counters["notes"] = static_cast<double>(score->notes) / state.iterations();
}
BENCHMARK(interpretation)->Unit(benchmark::kMillisecond)->UseRealTime();

// Many generations of one word each (the rule a -> a): what one generation
// costs beyond its words, the work files' turn-over and their buffers.
void shortGenerations(benchmark::State& state)
{
    const BenchDirectory directory;
    const auto document = documentOver(new CountingScore);
    document->setAxiom("a");
    document->setReplacementRule("a", "a");
    const auto generations = static_cast<std::int32_t>(state.range(0));
    document->setIterationCount(generations);
    for (auto _ : state)
        document->iterate();
    state.SetItemsProcessed(state.iterations() * generations);
}
BENCHMARK(shortGenerations)->Arg(10'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The rule A -> n A A over 40 generations, from the start until the run
// ends by the limit on one generation.
void explodingRuleSet(benchmark::State& state)
{
    const BenchDirectory directory;
    const auto document = documentOver(new CountingScore);
    document->setAxiom("A");
    document->setReplacementRule("A", "n A A");
    document->setIterationCount(40);
    for (auto _ : state) {
        try {
            document->iterate();
            state.SkipWithError("the run did not reach its limit");
        } catch (const WorkLimitReached&) {
        }
    }
    const WorkLimits limits;
    state.counters["limit_MB"] = static_cast<double>(limits.maximumGenerationBytes >> 20);
}
BENCHMARK(explodingRuleSet)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The whole Iterate: seven generations rewritten, the last one interpreted.
void wholeIterate(benchmark::State& state, automation::Dispatch* score)
{
    const BenchDirectory directory;
    const auto document = documentOver(score);
    document->lsystem() = tenfoldRules();
    for (auto _ : state)
        document->iterate();
    state.SetItemsProcessed(state.iterations() * LastGenerationWords);
}
BENCHMARK_CAPTURE(wholeIterate, countingScore, new CountingScore)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(wholeIterate, scoreServerInProcess, new palvero::CScore)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
