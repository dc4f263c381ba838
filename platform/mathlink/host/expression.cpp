/*
 * Builds expressions, prints them in the host's text form and parses that text back. Printing
 * recurses through appendInputForm, with realForm turning a double into the host's real syntax.
 * Parsing is a recursive descent in Parser, whose members share one position in the text and one
 * error string that keeps only the first failure; parseExpression clears that string before each
 * parse.
 */
#include "host/expression.h"

#include "framework/number_text.h"

#include <cctype>
#include <cmath>
#include <limits>

namespace morvane::mathlink::host {

Expression Expression::makeInteger(std::int64_t value)
{
    Expression e;
    e.kind = Kind::Integer;
    e.integer = value;
    return e;
}

Expression Expression::makeReal(double value)
{
    Expression e;
    e.kind = Kind::Real;
    e.real = value;
    return e;
}

Expression Expression::makeString(std::string text)
{
    Expression e;
    e.kind = Kind::String;
    e.text = std::move(text);
    return e;
}

Expression Expression::makeSymbol(std::string name)
{
    Expression e;
    e.kind = Kind::Symbol;
    e.text = std::move(name);
    return e;
}

Expression Expression::makeFunction(std::string head, std::vector<Expression> arguments)
{
    Expression e;
    e.kind = Kind::Function;
    e.text = std::move(head);
    e.arguments = std::move(arguments);
    return e;
}

// A shortest text of "1.5e+03" splits into mantissa "1.5" and power "+03", whose sign and leading
// zeros are dropped to give "1.5*^3"; "12" has no exponent and only gains the point, "12.".
std::string realForm(double value)
{
    std::string text = framework::formatShortest(value);
    // A text holding an 'i' or 'n', as the words for infinity or not-a-number would, is returned
    // without the point or exponent rewrite.
    if (text.find_first_of("in") != std::string::npos)
        return text;
    const std::size_t exponent = text.find('e');
    std::string mantissa = text.substr(0, exponent);
    if (mantissa.find('.') == std::string::npos)
        mantissa += '.';
    if (exponent == std::string::npos)
        return mantissa;
    // "e+100" becomes "*^100", "e-07" becomes "*^-7".
    std::string power = text.substr(exponent + 1);
    const bool negative = !power.empty() && power.front() == '-';
    power.erase(0, power.find_first_not_of("+-0"));
    return mantissa + "*^" + (negative ? "-" : "") + power;
}

namespace {

void appendInputForm(std::string& out, const Expression& e)
{
    switch (e.kind) {
    case Expression::Kind::Integer:
        out += framework::formatInteger(e.integer);
        return;
    case Expression::Kind::Real:
        out += realForm(e.real);
        return;
    case Expression::Kind::String:
        out += '"';
        // Only quotes and backslashes are escaped; every other character, newlines included, is
        // copied as it is, which is what parseString reads back.
        for (char c : e.text) {
            if (c == '"' || c == '\\')
                out += '\\';
            out += c;
        }
        out += '"';
        return;
    case Expression::Kind::Symbol:
        out += e.text;
        return;
    case Expression::Kind::Function:
        break;
    }
    // A List prints as braces with no head, so {1, 2} reads back through the brace branch of the
    // parser.
    const bool list = e.text == "List";
    if (!list)
        out += e.text;
    out += list ? '{' : '[';
    for (std::size_t i = 0; i < e.arguments.size(); ++i) {
        if (i > 0)
            out += ", ";
        appendInputForm(out, e.arguments[i]);
    }
    out += list ? '}' : ']';
}

bool isSymbolStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '$';
}

bool isSymbolCharacter(char c)
{
    return isSymbolStart(c) || std::isdigit(static_cast<unsigned char>(c));
}

bool isDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

class Parser
{
public:
    Parser(std::string_view text, std::string& error) : m_text(text), m_error(error) {}

    // An assignment is only recognised here, after a whole top-level symbol, so "x = 5" becomes
    // Set[x, 5] while "x = y = 5" stops at the second '=' and fails as trailing text.
    std::optional<Expression> parseWhole()
    {
        std::optional<Expression> e = parse(0);
        if (!e)
            return std::nullopt;
        skipBlanks();
        if (peek() == '=' && e->kind == Expression::Kind::Symbol) {
            ++m_position;
            std::optional<Expression> value = parse(0);
            if (!value)
                return std::nullopt;
            e = Expression::makeFunction("Set", {std::move(*e), std::move(*value)});
            skipBlanks();
        }
        if (m_position != m_text.size())
            return fail("unexpected text after the expression");
        return e;
    }

private:
    char peek() const { return m_position < m_text.size() ? m_text[m_position] : '\0'; }

    void skipBlanks()
    {
        while (m_position < m_text.size() &&
               std::isspace(static_cast<unsigned char>(m_text[m_position])))
            ++m_position;
    }

    // Returns nullopt_t so a step of either result type can return it directly; a message already
    // set is kept, so the text reports the first failure and its column.
    std::nullopt_t fail(std::string message)
    {
        if (m_error.empty())
            m_error = std::move(message) + " at column " + std::to_string(m_position + 1);
        return std::nullopt;
    }

    std::optional<Expression> parse(int depth)
    {
        // depth is the number of enclosing braces or brackets; an element under more than 64 of
        // them is refused before it is read, which bounds the recursion.
        if (depth > MaxExpressionDepth)
            return fail("expression nested too deeply");
        skipBlanks();
        const char c = peek();
        if (c == '"')
            return parseString();
        if (c == '{') {
            ++m_position;
            std::vector<Expression> elements;
            if (!parseSequence('}', depth, elements))
                return std::nullopt;
            return Expression::makeFunction("List", std::move(elements));
        }
        // A leading '-' or '.' commits to a number, so "-x" or a lone "." fails as a malformed
        // number rather than parsing as anything else.
        if (isDigit(c) || c == '-' || c == '.')
            return parseNumber();
        if (isSymbolStart(c)) {
            const std::size_t start = m_position;
            while (isSymbolCharacter(peek()))
                ++m_position;
            std::string name(m_text.substr(start, m_position - start));
            // The '[' must follow the name directly: "f[1]" is a call, while "f [1]" reads as the
            // symbol f and then fails on the leftover text.
            if (peek() != '[')
                return Expression::makeSymbol(std::move(name));
            ++m_position;
            std::vector<Expression> arguments;
            if (!parseSequence(']', depth, arguments))
                return std::nullopt;
            return Expression::makeFunction(std::move(name), std::move(arguments));
        }
        return fail(c == '\0' ? "missing expression" : "unexpected character");
    }

    bool parseSequence(char close, int depth, std::vector<Expression>& elements)
    {
        skipBlanks();
        // An empty sequence such as {} or f[] is accepted here; after the first element every
        // separator must be followed by another element, so "{1,}" fails on the '}'.
        if (peek() == close) {
            ++m_position;
            return true;
        }
        for (;;) {
            std::optional<Expression> element = parse(depth + 1);
            if (!element)
                return false;
            elements.push_back(std::move(*element));
            skipBlanks();
            if (peek() == ',') {
                ++m_position;
                continue;
            }
            if (peek() == close) {
                ++m_position;
                return true;
            }
            fail(std::string("expected ',' or '") + close + "'");
            return false;
        }
    }

    std::optional<Expression> parseString()
    {
        ++m_position;
        std::string text;
        for (;;) {
            if (m_position >= m_text.size())
                return fail("unterminated string");
            char c = m_text[m_position++];
            if (c == '"')
                return Expression::makeString(std::move(text));
            // A backslash takes the next character as it is, so a backslash and quote give a
            // quote, and a backslash and n give the letter n, not a newline.
            if (c == '\\') {
                if (m_position >= m_text.size())
                    return fail("unterminated string");
                c = m_text[m_position++];
            }
            text += c;
        }
    }

    std::optional<Expression> parseNumber()
    {
        const std::size_t start = m_position;
        if (peek() == '-')
            ++m_position;
        bool digits = false;
        while (isDigit(peek())) {
            ++m_position;
            digits = true;
        }
        bool real = false;
        if (peek() == '.') {
            ++m_position;
            real = true;
            while (isDigit(peek())) {
                ++m_position;
                digits = true;
            }
        }
        if (!digits)
            return fail("malformed number");
        std::string number(m_text.substr(start, m_position - start));
        // Both the host's "*^" and an 'e' or 'E' start an exponent, and either makes the number
        // real; it is rewritten as 'e', so "1.5*^3" reaches parseLeadingDouble as "1.5e3" and
        // reads as 1500.
        const bool starCaret = m_text.substr(m_position).starts_with("*^");
        if (starCaret || peek() == 'e' || peek() == 'E') {
            m_position += starCaret ? 2 : 1;
            std::string exponent;
            if (peek() == '-' || peek() == '+')
                exponent += m_text[m_position++];
            if (!isDigit(peek()))
                return fail("malformed exponent");
            while (isDigit(peek()))
                exponent += m_text[m_position++];
            number += 'e' + exponent;
            real = true;
        }
        if (real) {
            std::size_t used = 0;
            const double value = framework::parseLeadingDouble(number, &used);
            // The whole collected text must be consumed, and a non-finite result is refused, so
            // only finite reals are built.
            if (used != number.size())
                return fail("malformed number");
            if (!std::isfinite(value))
                return fail("real out of range");
            return Expression::makeReal(value);
        }
        std::size_t used = 0;
        const long long value = framework::parseLeadingInteger(number, &used);
        // A value at the long long limit whose printed form differs from the text is taken as a
        // clamped overflow, so a number too large is refused instead of read as the limit.
        const bool saturated = (value == std::numeric_limits<long long>::max() ||
                                value == std::numeric_limits<long long>::min()) &&
                               framework::formatInteger(value) != number;
        if (used != number.size() || saturated)
            return fail("integer out of range");
        return Expression::makeInteger(value);
    }

    std::string_view m_text;
    std::size_t m_position = 0;
    std::string& m_error;
};

} // namespace

std::string inputForm(const Expression& expression)
{
    std::string out;
    appendInputForm(out, expression);
    return out;
}

std::optional<Expression> parseExpression(std::string_view text, std::string& error)
{
    error.clear();
    return Parser(text, error).parseWhole();
}

} // namespace morvane::mathlink::host
