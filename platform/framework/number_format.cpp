#include "framework/number_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace morvane::framework {

namespace {

// printf treats a negative precision as if none had been given.
constexpr int kDefaultPrecision = 6;

// A double's exact decimal expansion has at most 767 significant digits and at
// most 1074 digits after the decimal point, and its decimal exponent stays
// below 309. Beyond these precisions printf only adds zeros: %g removes them
// again, %f keeps them, so they are appended instead of being computed.
constexpr int kExactGeneralPrecision = 800;
constexpr int kExactFixedDecimals = 1100;

// Sign, up to 309 integer digits, the point and the longest exact fraction.
constexpr std::size_t kFixedBufferSize = 1 + 309 + 1 + kExactFixedDecimals + 8;
// Sign, digits, point and an exponent such as "e-308".
constexpr std::size_t kGeneralBufferSize = 1 + kExactGeneralPrecision + 1 + 16;

int printfPrecision(int requested)
{
    return requested < 0 ? kDefaultPrecision : requested;
}

} // namespace

void appendGeneral(std::string& out, double value, int significantDigits)
{
    const int precision = std::min(printfPrecision(significantDigits), kExactGeneralPrecision);
    std::array<char, kGeneralBufferSize> buffer;
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::general, precision);
    out.append(buffer.data(), result.ptr);
}

std::string formatGeneral(double value, int significantDigits)
{
    std::string text;
    appendGeneral(text, value, significantDigits);
    return text;
}

std::string formatFixed(double value, int decimals)
{
    const int precision = printfPrecision(decimals);
    const int computed = std::min(precision, kExactFixedDecimals);
    std::array<char, kFixedBufferSize> buffer;
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, computed);
    std::string text(buffer.data(), result.ptr);
    if (std::isfinite(value) && precision > computed) {
        text.append(static_cast<std::size_t>(precision - computed), '0');
    }
    return text;
}

std::string formatShortest(double value)
{
    std::array<char, 32> buffer;
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

std::string formatInteger(long long value)
{
    std::array<char, 24> buffer;
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

} // namespace morvane::framework
