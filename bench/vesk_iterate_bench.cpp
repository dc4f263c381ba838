// The IFS composer's iteration loop on the default 2048 by 512 grid: the
// Markov draw, the affine map and the count of the visited cell.
#include "ifs_composer/model/class_vesk.h"

#include <benchmark/benchmark.h>

namespace {

using morvane::vesk::ClassVesk;

// Barnsley's fern, its maps drawn by their probabilities in every column.
void loadFern(ClassVesk& vesk)
{
    constexpr double kMaps[4][7] = {{0, 0, 0, 0.16, 0, 0, 0.01},
                                    {0.85, 0.04, -0.04, 0.85, 0, 1.6, 0.85},
                                    {0.2, -0.26, 0.23, 0.22, 0, 1.6, 0.07},
                                    {-0.15, 0.28, 0.26, 0.24, 0, 0.44, 0.07}};
    vesk.setHutchinsonCount(4);
    for (std::int32_t map = 1; map <= 4; ++map) {
        for (std::int32_t coefficient = 1; coefficient <= 6; ++coefficient) {
            vesk.setHutchinson(coefficient, map, kMaps[map - 1][coefficient - 1]);
        }
        for (std::int32_t column = 1; column <= 4; ++column) {
            vesk.setMarkov(column, map, kMaps[map - 1][6]);
        }
    }
}

void iterateFern(benchmark::State& state)
{
    ClassVesk vesk([] { return std::uint64_t{42}; });
    loadFern(vesk);
    vesk.preIterate();
    double x = 0.0;
    double y = 0.0;
    std::int32_t count = 0;
    for (auto _ : state) {
        for (int step = 0; step < 1000; ++step) {
            vesk.iterate(x, y, count);
        }
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(iterateFern)->MinTime(1.0);

} // namespace
