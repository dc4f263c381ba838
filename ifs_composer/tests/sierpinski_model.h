// The Sierpinski triangle as an IFS model: three maps that halve x and y,
// shifted to the triangle's three corners, drawn equally often.
#pragma once

#include "ifs_composer/model/class_vesk.h"

#include <array>
#include <cstdint>

namespace morvane::vesk::test_support {

inline void loadSierpinski(ClassVesk& vesk)
{
    constexpr std::array<std::array<double, 6>, 3> kMaps = {
        {{0.5, 0, 0, 0.5, 0, 0}, {0.5, 0, 0, 0.5, 0.5, 0}, {0.5, 0, 0, 0.5, 0.25, 0.5}}};
    vesk.setHutchinsonCount(3);
    for (std::int32_t map = 1; map <= 3; ++map) {
        for (std::int32_t coefficient = 1; coefficient <= 6; ++coefficient) {
            vesk.setHutchinson(coefficient, map,
                               kMaps[static_cast<std::size_t>(map - 1)]
                                    [static_cast<std::size_t>(coefficient - 1)]);
        }
        for (std::int32_t column = 1; column <= 3; ++column) {
            vesk.setMarkov(column, map, 1.0);
        }
    }
}

// Counts the visits of steps iterations from a fresh start, as the main
// window's Iterate does.
inline void iterateSystem(ClassVesk& vesk, std::uint64_t steps)
{
    vesk.preIterate();
    double x = 0.0;
    double y = 0.0;
    std::int32_t count = 0;
    for (std::uint64_t step = 0; step < steps; ++step) {
        vesk.iterate(x, y, count);
    }
}

} // namespace morvane::vesk::test_support
