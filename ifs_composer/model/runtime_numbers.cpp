#include "ifs_composer/model/runtime_numbers.h"

#include "framework/number_text.h"
#include "ifs_composer/model/runtime_error.h"

#include <array>
#include <charconv>
#include <limits>

namespace morvane::vesk {

namespace {

template <typename Integer> Integer roundedInto(double value)
{
    const double rounded = roundHalfEven(value);
    if (!(rounded >= static_cast<double>(std::numeric_limits<Integer>::min()) &&
          rounded <= static_cast<double>(std::numeric_limits<Integer>::max()))) {
        throw RuntimeError(ErrorNumber::Overflow);
    }
    return static_cast<Integer>(rounded);
}

bool isPassedOver(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isSign(char c)
{
    return c == '+' || c == '-';
}

bool isExponentMark(char c)
{
    return c == 'e' || c == 'E' || c == 'd' || c == 'D';
}

enum class NumberPart
{
    Sign,
    Mantissa,
    Fraction,
    ExponentSign,
    Exponent,
};

// Moves part on when c can continue the number read so far; false when it
// cannot.
bool advance(NumberPart& part, char c)
{
    switch (part) {
    case NumberPart::Sign:
        if (c == '.') {
            part = NumberPart::Fraction;
            return true;
        }
        if (isSign(c) || isDigit(c)) {
            part = NumberPart::Mantissa;
            return true;
        }
        return false;
    case NumberPart::Mantissa:
        if (c == '.') {
            part = NumberPart::Fraction;
            return true;
        }
        [[fallthrough]];
    case NumberPart::Fraction:
        if (isExponentMark(c)) {
            part = NumberPart::ExponentSign;
            return true;
        }
        return isDigit(c);
    case NumberPart::ExponentSign:
        if (isSign(c) || isDigit(c)) {
            part = NumberPart::Exponent;
            return true;
        }
        return false;
    case NumberPart::Exponent:
        return isDigit(c);
    }
    return false;
}

} // namespace

std::int32_t toLong(double value)
{
    return roundedInto<std::int32_t>(value);
}

std::int16_t toInteger(double value)
{
    return roundedInto<std::int16_t>(value);
}

std::string numberText(double value)
{
    std::string text = std::signbit(value) ? "" : " ";
    text += plainNumberText(value);
    return text;
}

std::string plainNumberText(double value)
{
    // Plain decimals where they read well, an exponent beyond; both the
    // shortest digits that read back to the same value.
    constexpr double kSmallestPlain = 1e-4;
    constexpr double kLargestPlain = 1e15;
    const double magnitude = std::fabs(value);
    const bool plain =
        magnitude == 0.0 || (magnitude >= kSmallestPlain && magnitude < kLargestPlain);
    std::array<char, 64> buffer;
    const auto result = plain ? std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                              std::chars_format::fixed)
                              : std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

double valueOfText(std::string_view text)
{
    // The characters of the number, blanks removed and each exponent mark
    // made one that the parser knows. A trailing exponent mark, a lone sign
    // or a lone point reads as what stands before it.
    std::string number;
    NumberPart part = NumberPart::Sign;
    for (const char c : text) {
        if (isPassedOver(c)) {
            continue;
        }
        if (!advance(part, c)) {
            break;
        }
        number += isExponentMark(c) ? 'e' : c;
    }
    return framework::parseLeadingDouble(number);
}

} // namespace morvane::vesk
