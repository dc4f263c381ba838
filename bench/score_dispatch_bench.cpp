// Calls into the score object through its member table, in-process, as an
// automation client does: NoteAdd and NoteGet by member identifier.

#include "score.h"

#include <benchmark/benchmark.h>
#include <vector>

using namespace morvane::automation;
using namespace morvane::palvero;

namespace {

constexpr DispId NoteGetId = 41;
constexpr DispId NoteAddId = 43;
constexpr DispId NoteCountId = 9;

void noteAdd(benchmark::State& state)
{
    Ref<CScore> score = Ref<CScore>::share(new CScore);
    Dispatch* dispatch = score.get();
    std::vector<Variant> arguments{1.0, 0.5, 2.0, 8.25, 70.0, 0.0};
    Variant result;
    ExceptionInfo exception;
    std::int64_t added = 0;
    for (auto _ : state) {
        dispatch->invoke(NoteAddId, InvokeMethod, arguments, &result, &exception);
        if (++added == 1'000'000) {
            state.PauseTiming();
            std::vector<Variant> zero{std::int32_t{0}};
            dispatch->invoke(NoteCountId, InvokePropertyPut, zero, &result, &exception);
            added = 0;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(noteAdd);

// A million notes through the member table into a score made for them, as a
// client fills a new score: the score's storage grows from nothing and its
// memory is touched for the first time.
void noteAddIntoAFreshScore(benchmark::State& state)
{
    constexpr std::int64_t Notes = 1'000'000;
    std::vector<Variant> arguments{1.0, 0.5, 2.0, 8.25, 70.0, 0.0};
    Variant result;
    ExceptionInfo exception;
    for (auto _ : state) {
        Ref<CScore> score = Ref<CScore>::share(new CScore);
        Dispatch* dispatch = score.get();
        for (std::int64_t i = 0; i < Notes; ++i)
            dispatch->invoke(NoteAddId, InvokeMethod, arguments, &result, &exception);
        state.PauseTiming();
        score.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Notes);
}
BENCHMARK(noteAddIntoAFreshScore)->Unit(benchmark::kMillisecond)->UseRealTime();

void noteGet(benchmark::State& state)
{
    Ref<CScore> score = Ref<CScore>::share(new CScore);
    constexpr std::int32_t Notes = 100'000;
    for (std::int32_t i = 0; i < Notes; ++i)
        score->noteAdd(1, i, 1, 8, 60, 0);
    Dispatch* dispatch = score.get();
    double fields[6];
    std::vector<Variant> arguments{std::int32_t{0}};
    for (double& field : fields)
        arguments.push_back(Variant::reference(&field));
    Variant result;
    ExceptionInfo exception;
    std::int32_t index = 0;
    for (auto _ : state) {
        arguments[0] = Variant(index);
        dispatch->invoke(NoteGetId, InvokeMethod, arguments, &result, &exception);
        benchmark::DoNotOptimize(fields);
        if (++index == Notes)
            index = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(noteGet);

} // namespace
