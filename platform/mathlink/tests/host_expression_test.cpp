/*
 * Tests the host's expression text. parseExpression followed by inputForm must print each input in
 * one canonical form, and numbers out of range must fail with a column. A DefineExternal
 * definition must match calls by head, argument count and argument types, and must build the
 * argument list.
 */
#include "host/expression.h"
#include "host/external_definition.h"

#include <gtest/gtest.h>

using namespace morvane::mathlink::host;

namespace {

// On a parse failure the test is marked failed and a symbol is returned, so the comparison that
// follows fails too instead of the test stopping.
Expression parsed(const std::string& text)
{
    std::string error;
    std::optional<Expression> e = parseExpression(text, error);
    EXPECT_TRUE(e) << text << ": " << error;
    return e.value_or(Expression::makeSymbol("$ParseFailed"));
}

} // namespace

// The host prints what it reads the way the tests expect to compare it.
TEST(LinkHostExpression, TextReadsAndPrintsBack)
{
    // Reals print with a trailing '.' and with powers of ten as "*^": "1.5*^3" prints "1500." and
    // "1e100" prints "1.*^100".
    const struct
    {
        const char* input;
        const char* printed;
    } cases[] = {
        {"5", "5"},
        {"-3", "-3"},
        {"19.", "19."},
        {"0.5", "0.5"},
        {"-1.0", "-1."},
        {"8.25", "8.25"},
        {"1.5*^3", "1500."},
        {"1e100", "1.*^100"},
        {"2.5e-7", "2.5*^-7"},
        {"\"a \\\"b\\\" \\\\ c\"", "\"a \\\"b\\\" \\\\ c\""},
        {"$Failed", "$Failed"},
        {"Abort[]", "Abort[]"},
        {"{1, {2., \"x\"}, {}}", "{1, {2., \"x\"}, {}}"},
        {"h = TlvCreate[\"x.osc\"]", "Set[h, TlvCreate[\"x.osc\"]]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(inputForm(parsed(c.input)), c.printed) << c.input;

    // Each of these must fail with a message: empty text, an unclosed list, an empty argument, an
    // open string, two numbers in a row, a lone minus and an over-long integer.
    for (const char* bad : {"", "{1, 2", "F[1,]", "\"open", "1 2", "-", "99999999999999999999"}) {
        std::string error;
        EXPECT_FALSE(parseExpression(bad, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

// Numbers beyond what the host holds are refused alike, integer or real.
TEST(LinkHostExpression, NumbersOutOfRangeAreErrors)
{
    const struct
    {
        const char* input;
        const char* error;
    } cases[] = {
        {"99999999999999999999", "integer out of range at column 21"},
        {"1e400", "real out of range at column 6"},
        {"-2.5*^999", "real out of range at column 10"},
        {"{1, 1.8e308}", "real out of range at column 12"},
    };
    // The column is one past the last character of the number, counted from 1. In "{1, 1.8e308}"
    // the number ends at character 11, so the error reports column 12.
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(parseExpression(c.input, error)) << c.input;
        EXPECT_EQ(error, c.error) << c.input;
    }
    EXPECT_EQ(inputForm(parsed("1.7976931348623157e308")), "1.7976931348623157*^308");
}

// As the kernel does: an integer is no real, a list matches _List, and the
// argument list is evaluated with N and Flatten.
TEST(LinkHostExpression, CallsMatchByHeadCountAndTypes)
{
    std::string error;
    const std::optional<ExternalDefinition> note =
        readDefinition(parsed("DefineExternal[\"Add[Handle_Integer, Pitch_Real, Name_String]\", "
                              "\"{Handle, Pitch, Name}\", 20]"),
                       error);
    ASSERT_TRUE(note) << error;
    EXPECT_EQ(note->index, 20);
    // "8" is an integer, so it fails Pitch_Real; a missing argument or another head fails as well.
    EXPECT_TRUE(matches(*note, parsed("Add[1, 8.5, \"n\"]")));
    EXPECT_FALSE(matches(*note, parsed("Add[1, 8, \"n\"]")));
    EXPECT_FALSE(matches(*note, parsed("Add[1, 8.5]")));
    EXPECT_FALSE(matches(*note, parsed("Other[1, 8.5, \"n\"]")));

    const std::optional<ExternalDefinition> list =
        readDefinition(parsed("DefineExternal[\"Set[Handle_Integer, Values_List]\", "
                              "\"{Handle, N[Flatten[Values]]}\", 27]"),
                       error);
    ASSERT_TRUE(list) << error;
    const Expression call = parsed("Set[4, {{1, 2.5}, {}, {{3}}, \"s\"}]");
    ASSERT_TRUE(matches(*list, call));
    // Flatten drops the nesting and the empty list, N turns 1 and 3 into reals, and the string
    // passes through.
    EXPECT_EQ(inputForm(callArguments(*list, call)), "{4, {1., 2.5, 3., \"s\"}}");

    // A pattern without brackets, an argument without a type, and a head other than DefineExternal
    // are each refused.
    EXPECT_FALSE(readDefinition(parsed("DefineExternal[\"NoBrackets\", \"{}\", 1]"), error));
    EXPECT_FALSE(readDefinition(parsed("DefineExternal[\"F[x]\", \"{x}\", 1]"), error));
    EXPECT_FALSE(readDefinition(parsed("Define[\"F[x_Real]\", \"{x}\", 1]"), error));
}
