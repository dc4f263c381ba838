/*
 * Builds one Statement from one line's tokens by recursive descent. parseStatement picks the kind
 * of statement from the first word, and expressions go through parseExpression, parseOperand and
 * parsePrimary, which build trees of literals, variable references, member accesses, negations,
 * concatenations and parenthesized parts. A LineParser reads its tokens forward through position_,
 * and only member statements step back. Words are matched ignoring case, every statement must
 * reach the End token, and any error throws ParseError.
 */
#include "automation/script_host/parser.h"

#include "automation/script_host/lexer.h"
#include "automation/script_host/parse_error.h"
#include "framework/ascii_case.h"
#include "framework/number_text.h"

#include <array>
#include <cstdint>
#include <limits>
#include <string>

namespace morvane::script {

using framework::equalsIgnoringCase;

namespace {

using automation::Variant;

bool isReservedWord(std::string_view name)
{
    // These words cannot name variables, so statements such as Set and Echo keep their meaning;
    // they are still allowed as member names.
    static constexpr std::array<std::string_view, 10> words{
        "set",  "call",  "echo",   "nothing", "createobject",
        "true", "false", "vbcrlf", "vblf",    "vbtab"};
    for (std::string_view word : words)
        if (equalsIgnoringCase(name, word))
            return true;
    return false;
}

// A number literal: digits alone that fit 32 bits (with the sign) are a
// 32-bit integer; anything else is a double.
Variant numberValue(const std::string& text, bool negative)
{
    // Any point or exponent makes the text non-integral, so 1.0 becomes a double even though its
    // value is whole.
    const bool integral = text.find_first_not_of("0123456789") == std::string::npos;
    if (integral) {
        const auto magnitudeLimit =
            static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()) +
            (negative ? 1 : 0);
        std::uint64_t magnitude = 0;
        bool fits = true;
        for (char digit : text) {
            magnitude = magnitude * 10 + static_cast<std::uint64_t>(digit - '0');
            // The check runs after each digit, so the 64-bit total stops at most one digit past
            // the limit and cannot overflow, however long the literal is.
            if (magnitude > magnitudeLimit) {
                fits = false;
                break;
            }
        }
        if (fits) {
            const auto value = static_cast<std::int64_t>(magnitude);
            // Negating in 64 bits before the narrowing cast keeps -2147483648 exact.
            return Variant(static_cast<std::int32_t>(negative ? -value : value));
        }
    }
    const auto value = framework::parseDouble(text);
    if (!value)
        throw ParseError("number out of range \"" + text + "\"");
    // Zero is not negated, so -0.0 yields positive zero.
    if (negative && *value != 0.0)
        return Variant(-*value);
    return Variant(*value);
}

Expression makeExpression(auto node)
{
    return Expression{std::move(node)};
}

// Parentheses, minus signs and argument lists nest expressions; each level
// is one more level of the parser's recursion, and of the interpreter's.
// Deeper lines are refused instead of running the stack out.
constexpr int MaxNestingDepth = 256;

class LineParser
{
    class NestingLevel
    {
    public:
        explicit NestingLevel(int& depth) : depth_(depth)
        {
            // The check comes before the increment, so exactly MaxNestingDepth levels get through
            // and the next one throws. The destructor undoes each increment as the recursion
            // unwinds, including when an exception passes through.
            if (depth_ == MaxNestingDepth)
                throw ParseError("nesting is too deep (more than " +
                                 std::to_string(MaxNestingDepth) + " levels)");
            ++depth_;
        }
        ~NestingLevel() { --depth_; }

        NestingLevel(const NestingLevel&) = delete;
        NestingLevel& operator=(const NestingLevel&) = delete;

    private:
        int& depth_;
    };

public:
    explicit LineParser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

    std::optional<Statement> parseStatement()
    {
        if (at(TokenKind::End))
            return std::nullopt;
        if (atWord("set"))
            return parseObjectAssignment();
        if (atWord("call"))
            return parseCall();
        if (atWord("echo"))
            return parseEcho();
        if (at(TokenKind::Identifier))
            return parseNamedStatement();
        throw ParseError("expected a statement, found " + describeToken(peek()));
    }

private:
    const Token& peek() const { return tokens_[position_]; }
    bool at(TokenKind kind) const { return peek().kind == kind; }
    bool atWord(std::string_view word) const
    {
        return at(TokenKind::Identifier) && equalsIgnoringCase(peek().text, word);
    }

    const Token& take()
    {
        // take never moves past End, so peeking after the line is used up keeps returning End
        // instead of reading beyond the vector.
        const Token& token = tokens_[position_];
        if (token.kind != TokenKind::End)
            ++position_;
        return token;
    }

    void expect(TokenKind kind, std::string_view description)
    {
        if (!at(kind))
            throw ParseError("expected " + std::string(description) + ", found " +
                             describeToken(peek()));
        take();
    }

    void expectEnd() { expect(TokenKind::End, "end of line"); }

    std::string takeVariableName()
    {
        if (!at(TokenKind::Identifier))
            throw ParseError("expected a variable name, found " + describeToken(peek()));
        if (isReservedWord(peek().text))
            throw ParseError("\"" + peek().text + "\" cannot be used as a variable name");
        return take().text;
    }

    // Members may carry any name, reserved words included: obj.Set is fine.
    std::string takeMemberName()
    {
        if (!at(TokenKind::Identifier))
            throw ParseError("expected a member name after \".\", found " + describeToken(peek()));
        return take().text;
    }

    Statement parseObjectAssignment()
    {
        take();
        ObjectAssignment statement;
        statement.variable = takeVariableName();
        expect(TokenKind::Equals, "\"=\"");
        // The word after "=" decides the kind of source: Nothing, a CreateObject call whose
        // argument may be any expression, or another variable.
        if (atWord("nothing")) {
            take();
            statement.source = NothingValue{};
        } else if (atWord("createobject")) {
            take();
            expect(TokenKind::LeftParenthesis, "\"(\" after CreateObject");
            statement.source = CreateObjectCall{parseExpression()};
            expect(TokenKind::RightParenthesis, "\")\"");
        } else if (at(TokenKind::Identifier)) {
            statement.source = VariableReference{takeVariableName()};
        } else {
            throw ParseError(
                "expected Nothing, CreateObject or an object variable after Set, found " +
                describeToken(peek()));
        }
        expectEnd();
        return statement;
    }

    Statement parseCall()
    {
        take();
        MemberCall call;
        call.object = takeVariableName();
        expect(TokenKind::Dot, "\".\" and a member after Call");
        call.member = takeMemberName();
        // After Call, any arguments must be in parentheses; Call o.M a fails at expectEnd.
        if (at(TokenKind::LeftParenthesis))
            call.arguments = parseParenthesizedArguments();
        expectEnd();
        return call;
    }

    Statement parseEcho()
    {
        take();
        Echo echo;
        // Echo with nothing after it prints an empty line.
        if (!at(TokenKind::End))
            echo.values = parseArgumentList();
        expectEnd();
        return echo;
    }

    Statement parseNamedStatement()
    {
        std::string name = takeVariableName();
        if (at(TokenKind::Equals)) {
            take();
            Assignment assignment{std::move(name), parseExpression()};
            expectEnd();
            return assignment;
        }
        expect(TokenKind::Dot, "\"=\" or \".\" after \"" + name + "\"");
        return parseMemberStatement(std::move(name), takeMemberName());
    }

    // What follows obj.Member at the start of a line: nothing, "= value",
    // "(indexes) = value" or the call's arguments. A parenthesized list not
    // followed by "=" is the arguments only when the line ends there; else
    // the parenthesis opens the first argument, as in obj.Member (a) & b, c.
    Statement parseMemberStatement(std::string object, std::string member)
    {
        if (at(TokenKind::Equals)) {
            take();
            PropertyPut put{std::move(object), std::move(member), {}, parseExpression()};
            expectEnd();
            return put;
        }
        MemberCall call{std::move(object), std::move(member), {}};
        if (at(TokenKind::End))
            return call;
        if (at(TokenKind::LeftParenthesis)) {
            // The start is saved so that, when the parenthesized list turns out to be only the
            // start of the first argument, parsing can go back and read it again as an expression.
            const std::size_t start = position_;
            std::vector<Expression> list = parseParenthesizedArguments();
            if (at(TokenKind::Equals)) {
                take();
                PropertyPut put{std::move(call.object), std::move(call.member), std::move(list),
                                parseExpression()};
                expectEnd();
                return put;
            }
            if (at(TokenKind::End)) {
                // Example: obj.M (a, b) is refused, while obj.M (a) gives one argument wrapped in
                // Parenthesized.
                if (list.size() > 1)
                    throw ParseError("a call with its arguments in parentheses needs Call");
                // The wrapping keeps a bare variable from being passed by reference, because
                // invokeMember only passes an unwrapped VariableReference that way.
                for (Expression& argument : list)
                    call.arguments.push_back(makeExpression(
                        Parenthesized{std::make_unique<Expression>(std::move(argument))}));
                return call;
            }
            // Example: in obj.M (a) & b, c the list (a) is followed by "&", so position_ returns
            // to the parenthesis and the line is read as an argument list whose first argument is
            // (a) & b.
            position_ = start;
        }
        call.arguments = parseArgumentList();
        expectEnd();
        return call;
    }

    std::vector<Expression> parseArgumentList()
    {
        std::vector<Expression> arguments;
        arguments.push_back(parseExpression());
        while (at(TokenKind::Comma)) {
            take();
            arguments.push_back(parseExpression());
        }
        return arguments;
    }

    std::vector<Expression> parseParenthesizedArguments()
    {
        expect(TokenKind::LeftParenthesis, "\"(\"");
        std::vector<Expression> arguments;
        if (!at(TokenKind::RightParenthesis))
            arguments = parseArgumentList();
        expect(TokenKind::RightParenthesis, "\",\" or \")\"");
        return arguments;
    }

    Expression parseExpression()
    {
        // Concatenation is the only binary operator: a & b & c becomes one node with three
        // operands, not a nested pair.
        Expression first = parseOperand();
        if (!at(TokenKind::Ampersand))
            return first;
        Concatenation concatenation;
        concatenation.operands.push_back(std::move(first));
        while (at(TokenKind::Ampersand)) {
            take();
            concatenation.operands.push_back(parseOperand());
        }
        return makeExpression(std::move(concatenation));
    }

    // A minus directly before a number belongs to the literal, so that
    // -2147483648 is still a 32-bit integer.
    Expression parseOperand()
    {
        // The level counts this call toward the depth limit for as long as it runs. Parentheses
        // and argument lists lead back here through parseExpression, so the count follows how
        // deeply the line nests.
        const NestingLevel level(nestingDepth_);
        if (!at(TokenKind::Minus))
            return parsePrimary();
        take();
        // Example: -5 becomes the literal -5, and -x or -(5) become a Negation around the operand;
        // - - 5 is one Negation around the literal -5.
        if (at(TokenKind::Number))
            return makeExpression(Literal{numberValue(take().text, true)});
        return makeExpression(Negation{std::make_unique<Expression>(parseOperand())});
    }

    Expression parsePrimary()
    {
        switch (peek().kind) {
        case TokenKind::Number:
            return makeExpression(Literal{numberValue(take().text, false)});
        case TokenKind::String:
            return makeExpression(Literal{Variant(take().text)});
        case TokenKind::LeftParenthesis: {
            take();
            auto inner = std::make_unique<Expression>(parseExpression());
            expect(TokenKind::RightParenthesis, "\")\"");
            return makeExpression(Parenthesized{std::move(inner)});
        }
        case TokenKind::Identifier:
            return parseNamedPrimary();
        default:
            throw ParseError("expected an expression, found " + describeToken(peek()));
        }
    }

    Expression parseNamedPrimary()
    {
        // Constants are checked first, so True or vbCrLf are read as values before
        // takeVariableName could refuse them as reserved words.
        if (std::optional<Variant> constant = takeConstant())
            return makeExpression(Literal{std::move(*constant)});
        // Nothing and CreateObject are only accepted right after Set, so they are refused anywhere
        // in an expression.
        if (atWord("nothing") || atWord("createobject"))
            throw ParseError(peek().text + " can only be assigned with Set");
        std::string name = takeVariableName();
        if (!at(TokenKind::Dot))
            return makeExpression(VariableReference{std::move(name)});
        take();
        MemberAccess access{std::move(name), takeMemberName(), {}};
        // Without parentheses, obj.Member in an expression is read with no arguments.
        if (at(TokenKind::LeftParenthesis))
            access.arguments = parseParenthesizedArguments();
        return makeExpression(std::move(access));
    }

    std::optional<Variant> takeConstant()
    {
        static const std::array<std::pair<std::string_view, Variant>, 5> constants{{
            {"true", Variant(true)},
            {"false", Variant(false)},
            {"vbcrlf", Variant("\r\n")},
            {"vblf", Variant("\n")},
            {"vbtab", Variant("\t")},
        }};
        for (const auto& [name, value] : constants) {
            if (atWord(name)) {
                take();
                return value;
            }
        }
        return std::nullopt;
    }

    std::vector<Token> tokens_;
    std::size_t position_ = 0;
    int nestingDepth_ = 0;
};

} // namespace

// Each line gets a fresh tokenizer and parser, so no parser state carries over from one line to
// the next.
std::optional<Statement> parseLine(std::string_view line)
{
    return LineParser(tokenizeLine(line)).parseStatement();
}

} // namespace morvane::script
