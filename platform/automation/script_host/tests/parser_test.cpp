/*
 * Checks parseLine one line at a time: the values of number, string and keyword literals, the
 * statement kinds and argument shapes it builds, its nesting limit, and the exact ParseError text
 * for malformed lines. Helpers reduce a line to its statement, to the literal of "x = <literal>",
 * or to its error message.
 */
#include "automation/script_host/parse_error.h"
#include "automation/script_host/parser.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace morvane::script;
using morvane::automation::Variant;

namespace {

Statement parse(std::string_view line)
{
    std::optional<Statement> statement = parseLine(line);
    // A blank or comment line throws a plain runtime_error here, so a test that expects a
    // statement fails instead of dereferencing an empty optional.
    if (!statement)
        throw std::runtime_error("no statement in: " + std::string(line));
    return std::move(*statement);
}

// The value of the literal assigned by "x = <literal>".
Variant literalOf(std::string_view literal)
{
    const Statement statement = parse("x = " + std::string(literal));
    // std::get throws bad_variant_access if the line parsed to another statement or expression
    // kind, which fails the test.
    return std::get<Literal>(std::get<Assignment>(statement).value.node).value;
}

std::string parseErrorOf(std::string_view line)
{
    try {
        parseLine(line);
    } catch (const ParseError& error) {
        return error.what();
    }
    // Returned when no ParseError is thrown, so a line that should have failed shows "(parsed)" in
    // the failure message.
    return "(parsed)";
}

template <class Node> bool holds(const Expression& expression)
{
    return std::holds_alternative<Node>(expression.node);
}

} // namespace

TEST(ScriptParser, NumberLiteralsAreIntegersWhenTheyFit32Bits)
{
    // The minus sign belongs to the literal, so "-2147483648" still fits an int32, while one step
    // further either way becomes a double. Leading zeros, a missing integer part and a bare
    // trailing point are all accepted.
    const struct
    {
        const char* text;
        Variant value;
    } cases[] = {
        {"0", Variant(std::int32_t{0})},
        {"007", Variant(std::int32_t{7})},
        {"-1", Variant(std::int32_t{-1})},
        {"2147483647", Variant(std::int32_t{2147483647})},
        {"-2147483648", Variant(std::int32_t{-2147483647 - 1})},
        {"2147483648", Variant(2147483648.0)},
        {"-2147483649", Variant(-2147483649.0)},
        {"99999999999999999999", Variant(1e20)},
        {"0.5", Variant(0.5)},
        {".5", Variant(0.5)},
        {"-0.5", Variant(-0.5)},
        {"1e-3", Variant(0.001)},
        {"2E3", Variant(2000.0)},
        {"1.", Variant(1.0)},
        {"-0.0", Variant(0.0)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(literalOf(c.text), c.value) << c.text;
    // EXPECT_EQ cannot tell -0.0 from 0.0, so the sign bit is checked on its own: the parser
    // yields positive zero.
    EXPECT_FALSE(std::signbit(literalOf("-0.0").r8()));
}

TEST(ScriptParser, StringLiteralsUndoDoubledQuotesAndKeepCommentMarks)
{
    EXPECT_EQ(literalOf(R"("a ""b""")"), Variant(R"(a "b")"));
    EXPECT_EQ(literalOf(R"("")"), Variant(""));
    EXPECT_EQ(literalOf(R"("""")"), Variant("\""));
    // The apostrophe inside the quotes is text; the one after the closing quote starts a comment,
    // even though that comment holds quotes.
    EXPECT_EQ(literalOf(R"("it's" ' a comment with "quotes")"), Variant("it's"));
}

TEST(ScriptParser, KeywordsAndConstantsIgnoreCase)
{
    EXPECT_EQ(literalOf("TRUE"), Variant(true));
    EXPECT_EQ(literalOf("fAlSe"), Variant(false));
    EXPECT_EQ(literalOf("VBCRLF"), Variant("\r\n"));
    EXPECT_EQ(literalOf("vblf"), Variant("\n"));
    EXPECT_EQ(literalOf("vbTAB"), Variant("\t"));
    EXPECT_TRUE(std::holds_alternative<Echo>(parse("ECHO 1")));
    EXPECT_TRUE(std::holds_alternative<MemberCall>(parse("cALL s.Go")));
    const auto set = std::get<ObjectAssignment>(parse("sEt o = cReAtEoBjEcT(\"A.B\")"));
    EXPECT_TRUE(std::holds_alternative<CreateObjectCall>(set.source));
    EXPECT_TRUE(std::holds_alternative<NothingValue>(
        std::get<ObjectAssignment>(parse("set o = NOTHING")).source));
}

TEST(ScriptParser, BlankAndCommentLinesHoldNoStatement)
{
    // Leading blanks and tabs before the apostrophe still make the line a pure comment.
    for (const char* line : {"", "   \t ", "' a comment", "   ' Echo 1"})
        EXPECT_FALSE(parseLine(line).has_value()) << line;
}

TEST(ScriptParser, MemberStatementsTellPutsFromCalls)
{
    const auto indexedPut = std::get<PropertyPut>(parse("s.Item(1) = \"v\""));
    EXPECT_EQ(indexedPut.member, "Item");
    ASSERT_EQ(indexedPut.indexes.size(), 1u);

    // The whole right side, 1 & 2, is one value, and no parentheses means no indexes.
    EXPECT_TRUE(std::get<PropertyPut>(parse("s.Name = 1 & 2")).indexes.empty());
    EXPECT_TRUE(std::get<MemberCall>(parse("s.Go")).arguments.empty());
    // Empty parentheses are accepted without Call, unlike the "s.Go(1, 2)" case that
    // BadLinesSayWhatIsWrong expects to be refused.
    EXPECT_TRUE(std::get<MemberCall>(parse("s.Go()")).arguments.empty());

    // A whole variable stays a variable (it can go by reference) ...
    const auto plain = std::get<MemberCall>(parse("s.Go a, b"));
    ASSERT_EQ(plain.arguments.size(), 2u);
    EXPECT_TRUE(holds<VariableReference>(plain.arguments[0]));
    const auto called = std::get<MemberCall>(parse("Call s.Go(a, b)"));
    ASSERT_EQ(called.arguments.size(), 2u);
    EXPECT_TRUE(holds<VariableReference>(called.arguments[1]));

    // ... while parentheses around it without Call make it a value.
    const auto single = std::get<MemberCall>(parse("s.Go (a)"));
    ASSERT_EQ(single.arguments.size(), 1u);
    EXPECT_TRUE(holds<Parenthesized>(single.arguments[0]));
    const auto leading = std::get<MemberCall>(parse("s.Go (a), b"));
    ASSERT_EQ(leading.arguments.size(), 2u);
    EXPECT_TRUE(holds<Parenthesized>(leading.arguments[0]));
    EXPECT_TRUE(holds<VariableReference>(leading.arguments[1]));
    // Here the parentheses open the first argument's expression, not an argument list, so the
    // whole join is a single argument.
    const auto joined = std::get<MemberCall>(parse("s.Go (a) & \"x\""));
    ASSERT_EQ(joined.arguments.size(), 1u);
    EXPECT_TRUE(holds<Concatenation>(joined.arguments[0]));
}

TEST(ScriptParser, NestingDeeperThanTheLimitIsRefused)
{
    const auto repeated = [](std::string_view text, int count) {
        std::string out;
        for (int i = 0; i < count; ++i)
            out += text;
        return out;
    };
    // The literal inside 255 parentheses is the 256th level: the deepest there may be.
    const std::string deepest = "x = " + repeated("(", 255) + "1" + repeated(")", 255);
    EXPECT_TRUE(holds<Parenthesized>(std::get<Assignment>(parse(deepest)).value));

    const std::string tooDeep = "nesting is too deep (more than 256 levels)";
    // Each line goes past the limit in its own way: 256 nested parentheses, 256 negations around
    // y, nested member calls, an unclosed run under Call, and 100000 open parentheses. The last
    // two report depth before any missing ")".
    for (const std::string& line : {
             "x = " + repeated("(", 256) + "1" + repeated(")", 256),
             "x = " + repeated("- ", 256) + "y",
             "Echo " + repeated("s.Item(", 256) + "1" + repeated(")", 256),
             "Call s.Go(" + repeated("(", 300),
             "x = " + repeated("(", 100000),
         })
        EXPECT_EQ(parseErrorOf(line), tooDeep) << line.substr(0, 40);
}

TEST(ScriptParser, BadLinesSayWhatIsWrong)
{
    const struct
    {
        const char* line;
        const char* message;
    } cases[] = {
        {"Echo \"abc", "unterminated string"},
        {"x = 1.2.3", "malformed number \"1.2.3\""},
        {"x = 12abc", "malformed number \"12abc\""},
        {"x = 1e", "malformed number \"1e\""},
        {"x = 1e999", "number out of range \"1e999\""},
        {"x = 1 # 2", "unexpected character \"#\""},
        {"x = \x01", "unexpected character 0x01"},
        {"x =", "expected an expression, found end of line"},
        {"x = 1 +", "unexpected character \"+\""},
        {"x", "expected \"=\" or \".\" after \"x\", found end of line"},
        {"= 1", "expected a statement, found \"=\""},
        {"True = 1", "\"True\" cannot be used as a variable name"},
        {"x = Nothing", "Nothing can only be assigned with Set"},
        {"x = CreateObject(\"A\")", "CreateObject can only be assigned with Set"},
        {"Set x = 5",
         "expected Nothing, CreateObject or an object variable after Set, found \"5\""},
        {"Set x = CreateObject(\"A\"", "expected \")\", found end of line"},
        {"Set Echo = Nothing", "\"Echo\" cannot be used as a variable name"},
        {"Call s", "expected \".\" and a member after Call, found end of line"},
        {"Call s.Go 1", "expected end of line, found \"1\""},
        {"s. = 1", "expected a member name after \".\", found \"=\""},
        {"s.Go(1, 2)", "a call with its arguments in parentheses needs Call"},
        {"s.Go 1,", "expected an expression, found end of line"},
        {"Echo 1 2", "expected end of line, found \"2\""},
        {"Echo s.Item(1", "expected \",\" or \")\", found end of line"},
        {"x = y(1)", "expected end of line, found \"(\""},
        {"x = s.a.b", "expected end of line, found \".\""},
        {"x = (1", "expected \")\", found end of line"},
        {"Echo \"a\" \"b\"", "expected end of line, found string \"b\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseErrorOf(c.line), c.message) << c.line;
}
