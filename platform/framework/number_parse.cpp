/*
 * Reads numbers from text the same way whatever the process locale is. parseLeadingDouble tries up
 * to three readers, cheapest first: the inline short decimal reader, then std::from_chars, then
 * strtod_l with a C locale created once. Each later reader runs only when the earlier one refuses
 * the text. parseLeadingInteger and parseInt32 scan digits by hand: the first saturates like
 * strtol, the second refuses anything out of range. parseDouble and parseInt32 accept only a whole
 * text, blanks around it aside, never a prefix.
 */
#include "framework/number_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <new>

namespace morvane::framework {

namespace {

// White space as isspace() knows it in the C locale.
constexpr bool isCSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

constexpr bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

constexpr bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Every character strtod can accept inside a number: digits, letters (hex
// digits, exponent marks, "inf", "nan(chars)"), the point and signs.
constexpr bool mayBelongToNumber(char c)
{
    // The run of these characters bounds what strtod is shown, so a character outside the set
    // always ends a number.
    return isDigit(c) || isAsciiLetter(c) || c == '.' || c == '+' || c == '-' || c == '_' ||
           c == '(' || c == ')';
}

std::size_t countLeadingSpace(std::string_view text)
{
    std::size_t count = 0;
    while (count < text.size() && isCSpace(text[count])) {
        ++count;
    }
    return count;
}

std::string_view trimSpace(std::string_view text)
{
    text.remove_prefix(countLeadingSpace(text));
    while (!text.empty() && isCSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

locale_t cLocale()
{
    // When creation fails the null locale stays, so every call throws bad_alloc and strtod_l is
    // never given a null locale.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    if (locale == locale_t{}) {
        throw std::bad_alloc();
    }
    return locale;
}

// strtod needs a NUL-terminated copy; short tokens, the usual case, are copied
// to the stack.
double parseWithStrtod(std::string_view candidate, std::size_t* used)
{
    constexpr std::size_t kStackCapacity = 128;
    std::array<char, kStackCapacity> stackCopy;
    std::string heapCopy;
    const char* terminated = nullptr;
    // Strictly less, so the terminating NUL still fits: a 127-character token fills all 128 bytes.
    if (candidate.size() < kStackCapacity) {
        std::memcpy(stackCopy.data(), candidate.data(), candidate.size());
        stackCopy[candidate.size()] = '\0';
        terminated = stackCopy.data();
    } else {
        heapCopy.assign(candidate);
        terminated = heapCopy.c_str();
    }
    char* end = nullptr;
    // The copy ends where the candidate ends, so strtod cannot read past the characters
    // mayBelongToNumber let through, and end - terminated is a count within the candidate.
    const double value = strtod_l(terminated, &end, cLocale());
    *used = static_cast<std::size_t>(end - terminated);
    return value;
}

// std::from_chars is much faster than strtod and handles the plain decimal
// numbers that make up nearly all input. It knows no '+' sign and no hex
// prefix, and reports out-of-range values without a result; all of those
// fall back to strtod.
bool tryFastDecimal(std::string_view candidate, double* value, std::size_t* used)
{
    std::size_t signLength = 0;
    bool negative = false;
    if (!candidate.empty() && (candidate[0] == '+' || candidate[0] == '-')) {
        negative = candidate[0] == '-';
        signLength = 1;
    }
    const std::string_view unsignedPart = candidate.substr(signLength);
    // A lone sign, and words such as "inf" and "nan" that start with a letter, go to strtod.
    if (unsignedPart.empty() || !(isDigit(unsignedPart[0]) || unsignedPart[0] == '.')) {
        return false;
    }
    // from_chars would read "0x1p3" as just 0 and stop at the x, so hexadecimal text must go to
    // strtod.
    if (unsignedPart.size() >= 2 && unsignedPart[0] == '0' &&
        (unsignedPart[1] == 'x' || unsignedPart[1] == 'X')) {
        return false;
    }
    double magnitude = 0.0;
    const auto result =
        std::from_chars(unsignedPart.data(), unsignedPart.data() + unsignedPart.size(), magnitude);
    // Out-of-range text such as "1e999" lands here, and so does text with no digits, such as "."
    // or ".e5". strtod then gives HUGE_VAL, or zero with nothing used.
    if (result.ec != std::errc{}) {
        return false;
    }
    *value = negative ? -magnitude : magnitude;
    *used = signLength + static_cast<std::size_t>(result.ptr - unsignedPart.data());
    return true;
}

// A short decimal (readShortDecimal) that is not the start of a longer
// number.
bool tryShortDecimal(std::string_view text, double* value, std::size_t* used)
{
    // readShortDecimal stops at the first character it cannot take, so "1.5e3" gives 1.5 with 'e'
    // next. This check refuses that, and the general way then reads 1500.
    return readShortDecimal(text, *value, *used) &&
           !(*used < text.size() && mayBelongToNumber(text[*used]));
}

// Optional sign, digits with an optional fraction (at least one digit in
// all), optional exponent with at least one digit.
bool isPlainDecimal(std::string_view text)
{
    std::size_t i = 0;
    const auto skipDigits = [&] {
        const std::size_t start = i;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
        }
        return i - start;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    std::size_t mantissaDigits = skipDigits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissaDigits += skipDigits();
    }
    // Refuses "." and "+.", which have a point but no digit.
    if (mantissaDigits == 0) {
        return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        if (skipDigits() == 0) {
            return false;
        }
    }
    // Anything left over, such as the x in "1.5x" or in "0x1A", means the text is not a plain
    // decimal.
    return i == text.size();
}

} // namespace

double parseLeadingDouble(std::string_view text, std::size_t* consumed)
{
    const std::size_t space = countLeadingSpace(text);
    double shortValue = 0.0;
    std::size_t shortLength = 0;
    // Tried on the text after the blanks, so shortLength counts from there and space is added
    // back.
    if (tryShortDecimal(text.substr(space), &shortValue, &shortLength)) {
        if (consumed != nullptr) {
            *consumed = space + shortLength;
        }
        return shortValue;
    }
    std::size_t candidateLength = 0;
    // The longest run of characters that may belong to a number is the candidate; both slower
    // readers see only this run.
    while (space + candidateLength < text.size() &&
           mayBelongToNumber(text[space + candidateLength])) {
        ++candidateLength;
    }
    const std::string_view candidate = text.substr(space, candidateLength);
    // Empty or blank text, or text that starts with a character such as '#', ends here without any
    // conversion.
    if (candidate.empty()) {
        if (consumed != nullptr) {
            *consumed = 0;
        }
        return 0.0;
    }

    double value = 0.0;
    std::size_t used = 0;
    if (!tryFastDecimal(candidate, &value, &used)) {
        value = parseWithStrtod(candidate, &used);
    }
    // When nothing was used, as for "e5" or "-", the leading blanks are not counted as consumed
    // either, as with strtod's end pointer.
    if (consumed != nullptr) {
        *consumed = used == 0 ? 0 : space + used;
    }
    return used == 0 ? 0.0 : value;
}

long long parseLeadingInteger(std::string_view text, std::size_t* consumed)
{
    std::size_t i = countLeadingSpace(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // A sign with no digit after it consumes nothing, not even the blanks.
    if (i == text.size() || !isDigit(text[i])) {
        if (consumed != nullptr) {
            *consumed = 0;
        }
        return 0;
    }

    // The negative limit is 2^63, one more than the positive one. It is computed in unsigned
    // arithmetic because negating LLONG_MIN overflows long long.
    const unsigned long long limit =
        negative ? 0ULL - static_cast<unsigned long long>(std::numeric_limits<long long>::min())
                 : static_cast<unsigned long long>(std::numeric_limits<long long>::max());
    unsigned long long magnitude = 0;
    bool overflow = false;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        const auto digit = static_cast<unsigned long long>(text[i] - '0');
        // After an overflow the remaining digits are still walked, so consumed ends after all of
        // them, as strtol's end pointer does.
        if (overflow) {
            continue;
        }
        // Tests magnitude * 10 + digit <= limit without overflowing. With the positive limit
        // 9223372036854775807 and magnitude 922337203685477580, digit 7 passes because (limit - 7)
        // / 10 is 922337203685477580. Digit 8 fails because (limit - 8) / 10 is
        // 922337203685477579.
        if (magnitude > (limit - digit) / 10) {
            overflow = true;
        } else {
            magnitude = magnitude * 10 + digit;
        }
    }
    if (consumed != nullptr) {
        *consumed = i;
    }
    if (overflow) {
        return negative ? std::numeric_limits<long long>::min()
                        : std::numeric_limits<long long>::max();
    }
    // 0ULL - magnitude wraps modulo 2^64, and C++20 makes the conversion to long long modular, so
    // a magnitude of 2^63 gives LLONG_MIN.
    return negative ? static_cast<long long>(0ULL - magnitude) : static_cast<long long>(magnitude);
}

std::optional<double> parseDouble(std::string_view text)
{
    const std::string_view number = trimSpace(text);
    if (!isPlainDecimal(number)) {
        return std::nullopt;
    }
    std::size_t used = 0;
    const double value = parseLeadingDouble(number, &used);
    // isfinite refuses exponents that overflow, such as "1e400", which isPlainDecimal lets
    // through.
    if (used != number.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::int32_t> parseInt32(std::string_view text)
{
    const std::string_view number = trimSpace(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < number.size() && (number[i] == '+' || number[i] == '-')) {
        negative = number[i] == '-';
        ++i;
    }
    // Empty text and a lone sign are refused.
    if (i == number.size()) {
        return std::nullopt;
    }
    // The negative limit is 2147483648, so "-2147483648" is accepted; both limits fit in int64_t,
    // where the negation cannot overflow.
    const std::int64_t limit = negative ? -std::int64_t{std::numeric_limits<std::int32_t>::min()}
                                        : std::int64_t{std::numeric_limits<std::int32_t>::max()};
    std::int64_t magnitude = 0;
    for (; i < number.size(); ++i) {
        if (!isDigit(number[i])) {
            return std::nullopt;
        }
        magnitude = magnitude * 10 + (number[i] - '0');
        // magnitude is at most the limit before each multiply, so it stays below 2^35 and int64_t
        // cannot overflow; leading zeros add nothing.
        if (magnitude > limit) {
            return std::nullopt;
        }
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

} // namespace morvane::framework
