#include "framework/number_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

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

// The precisions up to which the quick path below is exact: a value scaled to
// that many digits stays below 1e9, where a double resolves 1e-7.
constexpr int kQuickGeneralPrecision = 9;
constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3,  1e4,  1e5, 1e6,
                                   1e7, 1e8, 1e9, 1e10, 1e11, 1e12};

void appendUnsigned(std::string& out, std::uint64_t value)
{
    std::array<char, 24> buffer;
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    out.append(buffer.data(), result.ptr);
}

// printf("%.*g") for the values it writes without an exponent, at most nine
// significant digits, computed by scaling to an integer: several times faster
// than the general conversion, which long scores of notes spend most of their
// writing time in. Returns false, having appended nothing, for every value it
// cannot write exactly: exponent notation, more digits, and a scaled value so
// close to a rounding tie that the scaling error could tip it.
bool appendGeneralQuickly(std::string& out, double value, int precision)
{
    if (precision < 1 || precision > kQuickGeneralPrecision || !std::isfinite(value)) {
        return false;
    }
    const double magnitude = std::fabs(value);
    const double digitLimit = kPowersOfTen[precision];
    if (magnitude < digitLimit && magnitude == std::trunc(magnitude)) {
        if (std::signbit(value)) {
            out += '-';
        }
        appendUnsigned(out, static_cast<std::uint64_t>(magnitude));
        return true;
    }
    // %g writes exponents from -4 up to the precision without exponent notation.
    if (!(magnitude >= 1e-4) || magnitude >= digitLimit) {
        return false;
    }
    int exponent = 0; // 10^exponent <= magnitude < 10^(exponent + 1)
    if (magnitude >= 1.0) {
        while (magnitude >= kPowersOfTen[exponent + 1]) {
            ++exponent;
        }
    } else {
        exponent = -1;
        while (magnitude < 1.0 / kPowersOfTen[-exponent]) {
            --exponent;
        }
    }
    int decimals = precision - 1 - exponent;
    const double scaled = magnitude * kPowersOfTen[decimals];
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    constexpr double kTieMargin = 1e-6;
    if (std::fabs(fraction - 0.5) < kTieMargin) {
        return false;
    }
    auto digits = static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
    if (digits >= static_cast<std::uint64_t>(digitLimit)) {
        // Rounded up to the next power of ten, which may need an exponent.
        if (exponent + 1 >= precision) {
            return false;
        }
        digits /= 10;
        --decimals;
    }
    while (decimals > 0 && digits % 10 == 0) {
        digits /= 10;
        --decimals;
    }
    if (std::signbit(value)) {
        out += '-';
    }
    std::array<char, 24> buffer;
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), digits);
    const auto length = static_cast<int>(result.ptr - buffer.data());
    if (decimals == 0) {
        out.append(buffer.data(), result.ptr);
    } else if (length > decimals) {
        out.append(buffer.data(), static_cast<std::size_t>(length - decimals));
        out += '.';
        out.append(result.ptr - decimals, result.ptr);
    } else {
        out += "0.";
        out.append(static_cast<std::size_t>(decimals - length), '0');
        out.append(buffer.data(), result.ptr);
    }
    return true;
}

} // namespace

void appendGeneral(std::string& out, double value, int significantDigits)
{
    const int precision = std::min(printfPrecision(significantDigits), kExactGeneralPrecision);
    if (appendGeneralQuickly(out, value, precision)) {
        return;
    }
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
