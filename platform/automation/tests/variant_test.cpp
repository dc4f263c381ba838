/*
 * Tests Variant's conversion rules, including rounding, booleans, text and empty values. They also
 * check how a failed conversion reports and what it leaves in the output, how by-reference
 * variants read and write the caller's variable, and that text conversion ignores the process
 * locale.
 */
#include "automation/variant.h"

#include <clocale>
#include <gtest/gtest.h>

using namespace morvane::automation;

TEST(Variant, ConvertsBetweenTypes)
{
    struct Case
    {
        Variant from;
        VarType to;
        Variant expected;
    };
    // Each row gives a source, a target type and the expected result: 2.5 and -2.5 round to 2 and
    // -2, but 3.5 rounds to 4; true becomes -1; " 42 " is read despite its spaces; an empty
    // variant becomes 0 or "".
    const Case cases[] = {
        {Variant(std::int32_t{7}), VarType::R8, Variant(7.0)},
        {Variant(2.5), VarType::I4, Variant(std::int32_t{2})}, // half to even
        {Variant(3.5), VarType::I4, Variant(std::int32_t{4})},
        {Variant(-2.5), VarType::I2, Variant(std::int16_t{-2})},
        {Variant(true), VarType::I4, Variant(std::int32_t{-1})},
        {Variant(false), VarType::R8, Variant(0.0)},
        {Variant("12.5"), VarType::R8, Variant(12.5)},
        {Variant(" 42 "), VarType::I4, Variant(std::int32_t{42})},
        {Variant("true"), VarType::Bool, Variant(true)},
        {Variant(0.5), VarType::Bool, Variant(true)},
        {Variant(0.5), VarType::String, Variant("0.5")},
        {Variant(true), VarType::String, Variant("True")},
        {Variant(std::int16_t{-3}), VarType::String, Variant("-3")},
        {Variant(), VarType::I4, Variant(std::int32_t{0})},
        {Variant(), VarType::String, Variant("")},
    };
    for (const Case& c : cases) {
        Variant out;
        EXPECT_EQ(c.from.convertTo(c.to, out), hresult::Ok);
        // Equality compares types first, so a row passes only if the converted value has the
        // target type as well.
        EXPECT_EQ(out, c.expected);
    }
}

TEST(Variant, FailedConversionsReportAndLeaveTheOutput)
{
    std::int32_t i4 = 5;
    // Unparsable text and NaN give TypeMismatch, while 3e10 lies outside the int32 range and gives
    // Overflow.
    EXPECT_EQ(Variant("abc").toInt32(i4), hresult::TypeMismatch);
    EXPECT_EQ(Variant(3e10).toInt32(i4), hresult::Overflow);
    EXPECT_EQ(Variant(std::numeric_limits<double>::quiet_NaN()).toInt32(i4), hresult::TypeMismatch);
    std::int16_t i2 = 1;
    // 40000 is above the int16 maximum of 32767.
    EXPECT_EQ(Variant(std::int32_t{40000}).toInt16(i2), hresult::Overflow);
    // Every failed conversion has left its output at the value it held before.
    EXPECT_EQ(i4, 5);
    EXPECT_EQ(i2, 1);
}

TEST(Variant, ByReferenceReadsAndWritesTheCallersVariable)
{
    double value = 1.5;
    // The variant holds only a pointer to value, so reads see the variable's current contents.
    Variant ref = Variant::reference(&value);
    EXPECT_TRUE(ref.isByReference());
    EXPECT_EQ(ref.type(), VarType::R8);
    EXPECT_EQ(ref.r8(), 1.5);
    // Writing through target changes the caller's variable, as the next line checks.
    ref.target<double>() = 2.5;
    EXPECT_EQ(value, 2.5);
    EXPECT_EQ(ref.value(), Variant(2.5));
    // value() copies the current contents into a by-value variant.
    EXPECT_FALSE(ref.value().isByReference());
}

TEST(Variant, TextConversionIgnoresTheLocale)
{
    // The test needs a locale whose decimal separator is a comma, so it is skipped where none is
    // installed.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "no comma-decimal locale installed";
    double out = 0;
    EXPECT_EQ(Variant("0.25").toDouble(out), hresult::Ok);
    EXPECT_EQ(out, 0.25);
    std::string text;
    EXPECT_EQ(Variant(0.25).toText(text), hresult::Ok);
    EXPECT_EQ(text, "0.25");
    // Restores the C locale, so later tests in the same process do not run under the comma locale.
    std::setlocale(LC_ALL, "C");
}
