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
