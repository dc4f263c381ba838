// The colour of a plotted point from the count its cell had before the
// visit: count · 32767 / 220, read as a colour number with red in the
// lowest eight bits, green in the next and blue in the next. A first visit
// is black; 220 visits give orange; counts from 112,644 on would pass 24
// bits and stay white.
#pragma once

#include "ifs_composer/model/runtime_numbers.h"

#include <QRgb>
#include <algorithm>
#include <cstdint>

namespace morvane::vesk {

inline QRgb visitColour(std::int32_t countBefore)
{
    constexpr double kLargestColourNumber = 0xFFFFFF;
    const double number =
        std::clamp(roundHalfEven(countBefore * 32767.0 / 220.0), 0.0, kLargestColourNumber);
    const auto bits = static_cast<std::uint32_t>(number);
    return qRgb(static_cast<int>(bits & 0xFF), static_cast<int>((bits >> 8) & 0xFF),
                static_cast<int>((bits >> 16) & 0xFF));
}

} // namespace morvane::vesk
