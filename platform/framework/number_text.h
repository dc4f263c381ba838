// Number text that never depends on the process locale.
//
// Documents, scores and settings files are exchanged between machines, so a
// number must be written and read the same way whatever LC_NUMERIC says.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace morvane::framework {

// The text printf("%.*g", significantDigits, value) gives in the C locale.
std::string formatGeneral(double value, int significantDigits);
// Appends what formatGeneral gives, without a temporary string.
void appendGeneral(std::string& out, double value, int significantDigits);

// The same text appended to out, for writers that build long texts.
void appendGeneral(std::string& out, double value, int significantDigits);

// The text printf("%.*f", decimals, value) gives in the C locale.
std::string formatFixed(double value, int decimals);

// The shortest text that reads back to exactly the same double.
std::string formatShortest(double value);

std::string formatInteger(long long value);

// strtod in the C locale: skips leading white space and reads the longest
// numeric prefix (decimal or hexadecimal float, inf, nan). Returns 0.0 with
// *consumed == 0 when the text does not start with a number.
double parseLeadingDouble(std::string_view text, std::size_t* consumed = nullptr);

// The plain decimal number at the very start of text, as strtod reads it:
// an optional sign, then digits with an optional point and fraction, at
// most 19 digits in all (at least one) whose value as an integer M, the
// point left out, is at most 2^53. Such a number is M / 10^F for F fraction
// digits, of which both are exact doubles, so that one division rounds it
// correctly, as strtod does. Most numbers in scores are of this kind, and
// this reads them several times faster than the general conversion; it is
// inline for readers that go through long lists of numbers. Gives nothing
// for any other text (an exponent, a hexadecimal number, "inf" and the like
// take the general way); what follows the number is not looked at, and
// decides whether the number ends there.
inline bool readShortDecimal(std::string_view text, double& value, std::size_t& length)
{
    constexpr std::size_t MostDigits = 19;
    constexpr std::uint64_t LargestExactInteger = std::uint64_t{1} << 53;
    static constexpr double PowersOfTen[MostDigits + 1] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,
                                                           1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
                                                           1e14, 1e15, 1e16, 1e17, 1e18, 1e19};
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* at = begin;
    const bool negative = at != end && *at == '-';
    if (at != end && (*at == '+' || *at == '-'))
        ++at;
    // Digits past the 19th may wrap the integer round; such a number is
    // refused below by its count of digits.
    std::uint64_t mantissa = 0;
    const auto readDigits = [&] {
        const char* const first = at;
        while (at != end && static_cast<unsigned char>(*at - '0') < 10) {
            mantissa = mantissa * 10 + static_cast<unsigned char>(*at - '0');
            ++at;
        }
        return static_cast<std::size_t>(at - first);
    };
    const std::size_t integerDigits = readDigits();
    std::size_t fractionDigits = 0;
    if (at != end && *at == '.') {
        ++at;
        fractionDigits = readDigits();
    }
    const std::size_t digits = integerDigits + fractionDigits;
    if (digits == 0 || digits > MostDigits || mantissa > LargestExactInteger)
        return false;
    const double magnitude = static_cast<double>(mantissa) / PowersOfTen[fractionDigits];
    value = negative ? -magnitude : magnitude;
    length = static_cast<std::size_t>(at - begin);
    return true;
}

// strtol with base 10: skips leading white space, reads an optional sign and
// the digits that follow, saturating at the limits of long long.
long long parseLeadingInteger(std::string_view text, std::size_t* consumed = nullptr);

// The whole text, apart from blanks around it, must be one plain decimal
// number (optional sign, digits, optional fraction, optional exponent) whose
// value is finite.
std::optional<double> parseDouble(std::string_view text);

// The whole text, apart from blanks around it, must be an optionally signed
// decimal integer within the range of std::int32_t.
std::optional<std::int32_t> parseInt32(std::string_view text);

} // namespace morvane::framework
