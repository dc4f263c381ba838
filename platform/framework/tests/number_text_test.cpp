/*
 * Tests number text that is independent of the locale. Formatting is held to printf's %g and %f
 * output, and parsing to strtod_l and strtol in the C locale, including how many characters each
 * call consumes. The inputs are a fixed set of awkward doubles, hand-written edge strings, and
 * hundreds of thousands of generated numbers aimed at the quicker paths for common cases. A last
 * test switches to a comma-decimal locale, when one is installed, to check that none of this
 * follows the process locale.
 */
#include "framework/number_text.h"

#include <array>
#include <bit>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <locale.h>
#include <random>
#include <string>
#include <vector>

namespace morvane::framework {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kQuietNan = std::numeric_limits<double>::quiet_NaN();

// Built once and shared by the tests; includes both zeros, rounding ties, values where %g changes
// to exponent form, subnormals, the extremes, infinities and NaNs of both signs.
const std::vector<double>& sampleValues()
{
    static const std::vector<double> values = {
        0.0,
        -0.0,
        0.5,
        -2.5,
        0.1,
        0.125,
        8.333333333333334,
        9.9999999995,
        99999.5,
        123456789.0,
        1234567890.0,
        1e9,
        1e16,
        1e-4,
        1e-5,
        0.00012345,
        -6.02214076e23,
        1e300,
        5e-324,
        std::numeric_limits<double>::max(),
        std::numeric_limits<double>::min(),
        -std::numeric_limits<double>::denorm_min(),
        kInfinity,
        -kInfinity,
        kQuietNan,
        -kQuietNan,
    };
    return values;
}

// The precision goes in through "*". 4096 bytes is more than the longest text asked for: about
// 1410 characters, the largest double with 1100 decimals.
std::string printfText(const char* format, int precision, double value)
{
    std::vector<char> buffer(4096);
    const int length = std::snprintf(buffer.data(), buffer.size(), format, precision, value);
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

// NaNs never compare equal, so two NaNs count as the same when their signs agree, whatever the
// payload; other values must match bit for bit, which also tells 0.0 from -0.0.
bool sameDouble(double a, double b)
{
    if (std::isnan(a) || std::isnan(b)) {
        return std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b);
    }
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Made once, so strtod_l always reads '.' as the decimal point whatever locale the process uses.
locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    return locale;
}

TEST(FormatGeneral, MatchesPrintfForEveryValueAndPrecision)
{
    for (const double value : sampleValues()) {
        // printf treats a negative precision as if none were given (6), and %g treats 0 as 1; 800
        // and 1000 go beyond the exact expansion of any double.
        for (const int precision : {-1, 0, 1, 2, 6, 9, 15, 17, 20, 40, 800, 1000}) {
            EXPECT_EQ(formatGeneral(value, precision), printfText("%.*g", precision, value))
                << "value " << printfText("%.*g", 17, value) << " precision " << precision;
        }
    }
}

// Score writers format millions of p-fields with nine digits, so that path
// is checked against printf over many values of every magnitude it writes
// without an exponent, rounding ties in the last digit included.
TEST(FormatGeneral, MatchesPrintfOverManyNoteLikeValues)
{
    // xorshift with shifts 13, 7 and 17 from a fixed seed, so a failing value comes back on every
    // run.
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (int i = 0; i < 200000; ++i) {
        // Exponents from -5 to 9 and mantissas in [0, 2) reach both sides of where %.9g changes to
        // exponent form: below 1e-4 and from 1e9 up.
        const int exponent = static_cast<int>(next() % 15) - 5;
        const double mantissa = static_cast<double>(next() % 2000000000u) / 1e9;
        double value = mantissa * std::pow(10.0, exponent);
        if (i % 3 == 0)
            value = std::round(value * 1e4) / 1e4 + 0.00005; // ties in a late digit
        if (i % 2 == 0)
            value = -value;
        for (const int precision : {6, 9}) {
            // ASSERT stops at the first mismatch instead of reporting thousands.
            ASSERT_EQ(formatGeneral(value, precision), printfText("%.*g", precision, value))
                << printfText("%.*g", 17, value);
        }
    }
}

TEST(FormatGeneral, GivesTheTextsDocumentsContain)
{
    EXPECT_EQ(formatGeneral(0.5, 9), "0.5");
    EXPECT_EQ(formatGeneral(8.333333333333334, 9), "8.33333333");
    // Rounding at the ninth digit carries into a new leading digit, and %g then drops the trailing
    // zeros, leaving "10".
    EXPECT_EQ(formatGeneral(9.9999999995, 9), "10");
    // 1e9 needs ten digits, more than precision 9, so it takes exponent form with at least two
    // exponent digits.
    EXPECT_EQ(formatGeneral(1e9, 9), "1e+09");
    EXPECT_EQ(formatGeneral(1e-5, 9), "1e-05");
    EXPECT_EQ(formatGeneral(0.0, 9), "0");
    EXPECT_EQ(formatGeneral(-0.0, 9), "-0");
    EXPECT_EQ(formatGeneral(kInfinity, 9), "inf");
    EXPECT_EQ(formatGeneral(kQuietNan, 9), "nan");
    // A negative NaN keeps its sign in the text.
    EXPECT_EQ(formatGeneral(-kQuietNan, 9), "-nan");
}

TEST(AppendGeneral, AddsToWhatIsThere)
{
    std::string line = "i1";
    for (const double value : {0.0, 0.25, 440.0, 1e-7}) {
        line += ' ';
        // appendGeneral writes after the existing text instead of replacing it.
        appendGeneral(line, value, 9);
    }
    EXPECT_EQ(line, "i1 0 0.25 440 1e-07");
}

TEST(FormatFixed, MatchesPrintfForEveryValueAndPrecision)
{
    for (const double value : sampleValues()) {
        // 1074 decimals is the exact expansion of the smallest subnormal; 1100 goes beyond it.
        for (const int decimals : {-1, 0, 1, 2, 6, 17, 30, 1074, 1100}) {
            EXPECT_EQ(formatFixed(value, decimals), printfText("%.*f", decimals, value))
                << "value " << printfText("%.*g", 17, value) << " decimals " << decimals;
        }
    }
}

TEST(FormatFixed, PadsPrecisionBeyondTheExactExpansionWithZeros)
{
    const std::string text = formatFixed(5e-324, 1500);
    EXPECT_EQ(text.size(), std::string("0.").size() + 1500);
    EXPECT_EQ(text.substr(0, 2 + 1074), printfText("%.*f", 1074, 5e-324));
    // Every digit past the exact expansion must be '0'.
    EXPECT_EQ(text.find_first_not_of('0', 2 + 1074), std::string::npos);
    // An infinity ignores the precision.
    EXPECT_EQ(formatFixed(kInfinity, 1500), "inf");
}

TEST(FormatShortest, ReadsBackToTheSameDouble)
{
    EXPECT_EQ(formatShortest(0.5), "0.5");
    // Differs from 8.333333333333334 only in the sixteenth digit, so all sixteen digits must be
    // kept.
    EXPECT_EQ(formatShortest(8.333333333333332), "8.333333333333332");
    EXPECT_EQ(formatShortest(12.0), "12");
    EXPECT_EQ(formatShortest(-0.0), "-0");
    // Each sample, NaNs and infinities included, must read back to the same bits and be consumed
    // to the last character.
    for (const double value : sampleValues()) {
        const std::string text = formatShortest(value);
        std::size_t consumed = 0;
        EXPECT_TRUE(sameDouble(parseLeadingDouble(text, &consumed), value)) << text;
        EXPECT_EQ(consumed, text.size()) << text;
    }
}

TEST(FormatInteger, WritesTheFullRange)
{
    EXPECT_EQ(formatInteger(0), "0");
    EXPECT_EQ(formatInteger(-42), "-42");
    EXPECT_EQ(formatInteger(std::numeric_limits<long long>::min()), "-9223372036854775808");
    EXPECT_EQ(formatInteger(std::numeric_limits<long long>::max()), "9223372036854775807");
}

TEST(ParseLeadingDouble, AgreesWithStrtodInTheCLocale)
{
    // Whitespace, signs, exponents and hex prefixes that stop short (strtod backs off to the
    // longest valid prefix, so "1e" reads 1 and consumes one character), hex floats, inf and nan
    // spellings, overflow and underflow, values on rounding boundaries, and inputs longer than any
    // fixed buffer.
    const std::vector<std::string> inputs = {
        "",
        "   ",
        "abc",
        "1",
        "  1.5abc",
        "\t\n\v\f\r 7",
        "+2",
        "-0",
        "-0.0e5",
        ".5",
        "5.",
        ".",
        "-.",
        "1e",
        "1e+",
        "1E-3x",
        "1e5.5",
        "--1",
        "+-1",
        "1,5",
        "1_000",
        "12)",
        "0x1p3",
        "0X1.8P1 rest",
        "-0x.8",
        "0x",
        "0xg",
        "inf",
        "-Infinity",
        "infinit",
        "nan",
        "-NaN",
        "nan(123)",
        "nan(",
        "nanx",
        "1e400",
        "-1e400",
        "1e-400",
        "4.9e-324",
        "2.2250738585072011e-308",
        "0.1000000000000000055511151231257827021181583404541015625",
        "9007199254740993",
        "1.7976931348623157e308",
        "1.7976931348623159e308",
        std::string(400, '9') + ".5",
        "0." + std::string(400, '0') + "1e400",
        "0x" + std::string(300, 'f'),
        "0x1." + std::string(300, '0') + "1p-3",
    };
    for (const std::string& input : inputs) {
        char* end = nullptr;
        const double expected = strtod_l(input.c_str(), &end, cLocale());
        const auto expectedConsumed = static_cast<std::size_t>(end - input.c_str());
        // Starts nonzero, so a call that leaves it unset when nothing is read still fails the
        // check.
        std::size_t consumed = 12345;
        const double value = parseLeadingDouble(input, &consumed);
        EXPECT_TRUE(sameDouble(value, expected)) << '"' << input << '"';
        EXPECT_EQ(consumed, expectedConsumed) << '"' << input << '"';
    }
}

// Short plain decimals, the numbers scores are made of, take a quicker way
// than the general conversion; it must give strtod's double to the bit.
TEST(ParseLeadingDouble, ShortDecimalsAreReadAsStrtodReadsThem)
{
    std::mt19937_64 random(20261217);
    std::vector<std::string> inputs = {"9007199254740992",
                                       "9007199254740993",
                                       "0.0000000000000000000001",
                                       "1234567890123456789",
                                       "12345678901234567890",
                                       "-0.",
                                       "+.25",
                                       "6.08333333"};
    for (int i = 0; i < 200000; ++i) {
        // Up to 19 digits, more than a double holds exactly, so the quick path must round like
        // strtod. The point falls before any digit or between two; when it would fall after the
        // last digit, none is written.
        const int digits = 1 + static_cast<int>(random() % 19);
        std::string text = random() % 2 ? "-" : "";
        const int point = static_cast<int>(random() % (digits + 1));
        for (int d = 0; d < digits; ++d) {
            if (d == point)
                text += '.';
            text += static_cast<char>('0' + random() % 10);
        }
        inputs.push_back(text);
        // A random bit pattern printed with nine digits covers every magnitude and the inf and nan
        // texts.
        inputs.push_back(printfText("%.*g", 9, std::bit_cast<double>(random())));
    }
    for (const std::string& input : inputs) {
        char* end = nullptr;
        const double expected = strtod_l(input.c_str(), &end, cLocale());
        std::size_t consumed = 0;
        const double value = parseLeadingDouble(input, &consumed);
        ASSERT_TRUE(sameDouble(value, expected)) << '"' << input << '"';
        ASSERT_EQ(consumed, static_cast<std::size_t>(end - input.c_str())) << '"' << input << '"';
    }
}

TEST(ParseLeadingDouble, StopsAtTheEndOfTheView)
{
    const std::string text = "12345e3";
    std::size_t consumed = 0;
    // The view "123" must not read on into "45e3" past its end.
    EXPECT_EQ(parseLeadingDouble(std::string_view(text).substr(0, 3), &consumed), 123.0);
    EXPECT_EQ(consumed, 3u);
    // The view "12345e" ends in an exponent with no digits, so the "e" is left unread as strtod
    // would leave it.
    EXPECT_EQ(parseLeadingDouble(std::string_view(text).substr(0, 6), &consumed), 12345.0);
    EXPECT_EQ(consumed, 5u);

    const std::string longNumber = "1." + std::string(300, '0') + "1";
    // Only 200 characters are visible; the 1 at offset 302 must not affect the rounding.
    EXPECT_EQ(parseLeadingDouble(std::string_view(longNumber).substr(0, 200), &consumed), 1.0);
    EXPECT_EQ(consumed, 200u);
}

TEST(ParseLeadingDouble, ReadsNothingFromAViewWithoutCharacters)
{
    const std::string text = "  ";
    for (const std::string_view empty :
         {std::string_view(), std::string_view(text).substr(2), std::string_view(text)}) {
        std::size_t consumed = 12345;
        EXPECT_EQ(parseLeadingDouble(empty, &consumed), 0.0);
        EXPECT_EQ(consumed, 0u);
    }
}

TEST(ParseLeadingDouble, ReadsAWholeLineOfNumbersAndAcceptsNoCountPointer)
{
    // Each call skips leading blanks and reads one number; once consumed is 0 the loop ends.
    // Dropping the "i" first leaves "1 0 ...".
    std::string_view line = "i1 0 0.25 -6.5e-1 440 inf";
    line.remove_prefix(1);
    std::vector<double> values;
    std::size_t consumed = 0;
    for (double value = parseLeadingDouble(line, &consumed); consumed != 0;
         value = parseLeadingDouble(line, &consumed)) {
        values.push_back(value);
        line.remove_prefix(consumed);
    }
    EXPECT_EQ(values, (std::vector<double>{1.0, 0.0, 0.25, -0.65, 440.0, kInfinity}));
    // The count pointer may be omitted.
    EXPECT_EQ(parseLeadingDouble("2.5"), 2.5);
}

TEST(ParseLeadingInteger, FollowsStrtolWithSaturation)
{
    struct Case
    {
        std::string text;
        long long value;
        std::size_t consumed;
    };
    constexpr long long kMin = std::numeric_limits<long long>::min();
    constexpr long long kMax = std::numeric_limits<long long>::max();
    // Works like strtol in base 10: it stops at '.', 'e' and 'x'. Values beyond long long clamp to
    // its minimum or maximum, while every digit is still consumed.
    const std::vector<Case> cases = {
        {"42", 42, 2},
        {"  -17x", -17, 5},
        {"+5", 5, 2},
        {"0012", 12, 4},
        {"1e5", 1, 1},
        {"3.9", 3, 1},
        {"", 0, 0},
        {"-", 0, 0},
        {"+", 0, 0},
        {" x", 0, 0},
        {"+-3", 0, 0},
        {"0x10", 0, 1},
        {"9223372036854775807", kMax, 19},
        {"9223372036854775808", kMax, 19},
        {"-9223372036854775808", kMin, 20},
        {"-9223372036854775809", kMin, 20},
        {std::string(100, '7') + " ", kMax, 100},
        {"-" + std::string(100, '7'), kMin, 101},
    };
    for (const Case& c : cases) {
        std::size_t consumed = 999;
        EXPECT_EQ(parseLeadingInteger(c.text, &consumed), c.value) << '"' << c.text << '"';
        EXPECT_EQ(consumed, c.consumed) << '"' << c.text << '"';
    }
    // The view ends after "98", so the remaining digits are not read.
    EXPECT_EQ(parseLeadingInteger(std::string_view("98765").substr(0, 2)), 98);
}

TEST(ParseDouble, AcceptsOnlyOnePlainFiniteDecimalNumber)
{
    const std::vector<std::pair<std::string, double>> accepted = {
        {"1", 1.0},     {" 2.5 ", 2.5}, {"\t-3e2\n", -300.0}, {"+.5", 0.5}, {"5.", 5.0},
        {"1E-3", 1e-3}, {"-0", -0.0},   {"1e-400", 0.0},      {"007", 7.0}, {"1e+2", 100.0},
    };
    for (const auto& [text, value] : accepted) {
        const auto parsed = parseDouble(text);
        ASSERT_TRUE(parsed.has_value()) << '"' << text << '"';
        EXPECT_TRUE(sameDouble(*parsed, value)) << '"' << text << '"';
    }
    // Overflow ("1e400") is refused even though underflow to zero is accepted; hex, infinities,
    // NaN and anything after the number are refused as well.
    for (const std::string text :
         {"",    " ",  ".",     "-",      "+",   "1,5",  "0x10", "inf", "-inf", "nan",   "1e",
          "1e+", "e5", "1e400", "-1e400", "1 2", "1.5x", "abc",  "--1", "1..2", "1.2.3", ".e1"}) {
        EXPECT_FALSE(parseDouble(text).has_value()) << '"' << text << '"';
    }
}

TEST(ParseInt32, AcceptsOnlyAnIntegerWithinRange)
{
    // Leading zeros beyond ten digits are fine while the value fits.
    const std::vector<std::pair<std::string, std::int32_t>> accepted = {
        {"0", 0},
        {" -2147483648 ", std::numeric_limits<std::int32_t>::min()},
        {"2147483647", std::numeric_limits<std::int32_t>::max()},
        {"+7", 7},
        {"-0", 0},
        {"000000000000000000042", 42},
    };
    for (const auto& [text, value] : accepted) {
        EXPECT_EQ(parseInt32(text), std::optional<std::int32_t>(value)) << '"' << text << '"';
    }
    for (const std::string text :
         {"", " ", "-", "+", "2147483648", "-2147483649", "99999999999999999999", "1.0", "12a",
          "1 2", "0x1", "--1", "1e3"}) {
        EXPECT_FALSE(parseInt32(text).has_value()) << '"' << text << '"';
    }
}

// Restores the C locale however the test ends.
class CommaDecimalLocale
{
public:
    // Tries common comma-decimal locales in turn and keeps the first that is installed and really
    // uses a comma; otherwise name stays empty.
    CommaDecimalLocale()
    {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8",
                                 "nl_NL.UTF-8", "it_IT.UTF-8", "es_ES.UTF-8", "ru_RU.UTF-8"}) {
            if (std::setlocale(LC_ALL, name) != nullptr) {
                if (std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
                    m_name = name;
                    return;
                }
            }
        }
        // A locale that was set but uses a dot would otherwise stay in force.
        std::setlocale(LC_ALL, "C");
    }
    ~CommaDecimalLocale() { std::setlocale(LC_ALL, "C"); }

    CommaDecimalLocale(const CommaDecimalLocale&) = delete;
    CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

    const std::string& name() const { return m_name; }

private:
    std::string m_name;
};

TEST(NumberText, IgnoresACommaDecimalLocale)
{
    const CommaDecimalLocale locale;
    if (locale.name().empty()) {
        GTEST_SKIP() << "no locale with a comma decimal separator is installed "
                        "(install the locales package and generate de_DE.UTF-8)";
    }
    // Confirms that the switch took effect: printf now writes a comma.
    ASSERT_EQ(printfText("%.*g", 2, 2.5), "2,5")
        << "the locale " << locale.name() << " is not in force";

    EXPECT_EQ(formatGeneral(8.333333333333334, 9), "8.33333333");
    EXPECT_EQ(formatFixed(2.25, 2), "2.25");
    EXPECT_EQ(formatShortest(0.5), "0.5");
    EXPECT_EQ(formatInteger(-1234567), "-1234567");

    // Under C rules "2,5" reads as 2; hex fractions and long runs of leading zeros take other
    // paths, which must not consult the locale either.
    const std::vector<std::pair<std::string, double>> leadingNumbers = {
        {"2.5", 2.5},
        {"2,5", 2.0},
        {"-1e400", -kInfinity},
        {"0x1.8p1", 3.0},
        {"0x1." + std::string(300, '0') + "8p1", 2.0},
        {std::string(200, '0') + "1.5", 1.5},
    };
    for (const auto& [text, value] : leadingNumbers) {
        std::size_t consumed = 0;
        EXPECT_EQ(parseLeadingDouble(text, &consumed), value) << text;
        // Only "2,5" contains a comma, and there just the "2" is consumed.
        EXPECT_EQ(consumed, text.find(',') == std::string::npos ? text.size() : 1) << text;
    }
    EXPECT_EQ(parseDouble("1.5"), std::optional<double>(1.5));
    EXPECT_FALSE(parseDouble("1,5").has_value());
    EXPECT_EQ(parseInt32("-12"), std::optional<std::int32_t>(-12));
}

} // namespace
} // namespace morvane::framework
