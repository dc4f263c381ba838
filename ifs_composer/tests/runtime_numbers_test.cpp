/*
 * Checks the runtime's number helpers: rounding ties to the even neighbour, converting doubles to
 * whole-number types with an Overflow error outside their range, writing numbers with a sign
 * position, and reading the number at the start of a text. Each test walks a table of inputs and
 * expected results, so a new case is one more row.
 */
#include "ifs_composer/model/runtime_error.h"
#include "ifs_composer/model/runtime_numbers.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace morvane::vesk {
namespace {

TEST(RuntimeNumbers, RoundsHalvesToTheEvenNeighbour)
{
    // 4503599627370495.5 is 2^52 - 0.5, a tie whose even neighbour is 2^52. -0.5 rounds to -0.0,
    // but EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign of zero is not checked.
    const struct
    {
        double value;
        double rounded;
    } cases[] = {
        {0.5, 0.0},
        {1.5, 2.0},
        {2.5, 2.0},
        {-0.5, -0.0},
        {-1.5, -2.0},
        {-2.5, -2.0},
        {2.4999999, 2.0},
        {2.5000001, 3.0},
        {1e17, 1e17},
        {-3e51, -3e51},
        {4503599627370495.5, 4503599627370496.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(roundHalfEven(c.value), c.rounded) << c.value;
    }
    EXPECT_TRUE(std::isnan(roundHalfEven(std::numeric_limits<double>::quiet_NaN())));
}

TEST(RuntimeNumbers, IntegerConversionsOverflowOutsideTheirType)
{
    // Conversions round half to even before the range check. -2147483648.5 becomes -2147483648,
    // the smallest long, and -32768.5 becomes -32768. 32767.5 rounds up to the even 32768 and so
    // overflows the integer type, as 2147483647.5 overflows long.
    EXPECT_EQ(toLong(2147483647.4), 2147483647);
    EXPECT_EQ(toLong(-2147483648.5), -2147483648LL);
    EXPECT_EQ(toInteger(-32768.5), -32768);
    EXPECT_EQ(toInteger(32766.5), 32766);

    // NaN and infinity report Overflow as well, not a different error number.
    for (const double value :
         {2147483647.5, -2147483649.0, std::numeric_limits<double>::quiet_NaN(),
          std::numeric_limits<double>::infinity()}) {
        try {
            toLong(value);
            ADD_FAILURE() << value;
        } catch (const RuntimeError& error) {
            EXPECT_EQ(error.number(), ErrorNumber::Overflow);
        }
    }
    EXPECT_THROW(toInteger(32767.5), RuntimeError);
}

TEST(RuntimeNumbers, NumberTextKeepsASignPositionAndReadsBackExactly)
{
    // Non-negative numbers get a leading space where a minus would stand, while plainNumberText
    // leaves it out. Exponent form starts at 1e+15 and 1e-05, so all 15 digits of 123456789012345
    // are written. -1/3 keeps enough digits to read back as the same double.
    EXPECT_EQ(numberText(240), " 240");
    EXPECT_EQ(numberText(-0.5), "-0.5");
    EXPECT_EQ(numberText(0.1), " 0.1");
    EXPECT_EQ(numberText(1e21), " 1e+21");
    EXPECT_EQ(numberText(300000), " 300000");
    EXPECT_EQ(numberText(0.0001), " 0.0001");
    EXPECT_EQ(numberText(0.00001), " 1e-05");
    EXPECT_EQ(numberText(123456789012345), " 123456789012345");
    EXPECT_EQ(numberText(1e15), " 1e+15");
    EXPECT_EQ(numberText(-1.0 / 3.0), "-0.3333333333333333");
    EXPECT_EQ(plainNumberText(2048), "2048");
    EXPECT_EQ(plainNumberText(-0.25), "-0.25");
}

// Leading blanks are skipped, and so are spaces inside the number, so "1 d 2" reads as 1e2 = 100.
// D works as an exponent letter ("2D-1" gives 0.2), an unfinished exponent is dropped, reading
// stops at the first other character, and text with no number gives 0. A value too large for a
// double becomes infinity instead of an error.
TEST(RuntimeNumbers, ValueOfTextReadsTheNumberAtTheStartOfAnAnswer)
{
    const struct
    {
        const char* text;
        double value;
    } cases[] = {
        {"0.5 cm", 0.5}, {"1 2", 12.0},    {"  -3.25", -3.25}, {"\t7\n", 7.0},    {"abc", 0.0},
        {"", 0.0},       {"-", 0.0},       {".", 0.0},         {".5", 0.5},       {"-.25x", -0.25},
        {"1e3", 1000.0}, {"1 d 2", 100.0}, {"2D-1", 0.2},      {"1e", 1.0},       {"1e+", 1.0},
        {"1.2.3", 1.2},  {"+4", 4.0},      {"--4", 0.0},       {"12abc34", 12.0}, {"inf", 0.0},
        {"0x10", 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(valueOfText(c.text), c.value) << '"' << c.text << '"';
    }
    EXPECT_TRUE(std::isinf(valueOfText("1e400")));
}

} // namespace
} // namespace morvane::vesk
