// Numbers as the forms run time converts them: rounding to whole numbers,
// number text with a sign position, and reading a number from the start of
// a user's answer.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace morvane::vesk {

// Rounds to the nearest whole number, halves to the even neighbour. NaN and
// infinities come back unchanged.
inline double roundHalfEven(double value)
{
    // Adding 1.5 * 2^52 leaves no bits below the units, so the addition
    // itself rounds, to even in the default rounding mode.
    constexpr double kShift = 6755399441055744.0;
    constexpr double kExactlyWholeFrom = 2251799813685248.0; // 2^51
    if (!(std::fabs(value) < kExactlyWholeFrom)) {
        return std::rint(value);
    }
    return (value + kShift) - kShift;
}

// The value rounded half to even as a 32-bit or 16-bit integer; throws the
// Overflow error when it does not fit (NaN included).
std::int32_t toLong(double value);
std::int16_t toInteger(double value);

// The text of a number with a blank in front when it is not negative, the
// shortest that reads back to the same value, with an exponent only below
// 1e-4 and from 1e15 on: " 240", "-0.5", " 300000", " 1e+21".
std::string numberText(double value);

// The same text without the blank in front: "240", "-0.5".
std::string plainNumberText(double value);

// The number at the start of a user's answer: blanks, tabs and line feeds
// are passed over wherever they stand, and reading stops at the first
// character that cannot continue a decimal number ("1 2" reads 12, "0.5 cm"
// reads 0.5); "d" and "D" serve as exponent marks like "e" and "E". No
// number at all reads 0; the result may be infinite when the number is
// beyond the range of a double.
double valueOfText(std::string_view text);

} // namespace morvane::vesk
