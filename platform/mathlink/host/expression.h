// Expressions as the host reads them from its input and from the link:
// integers, reals, strings, symbols and functions (a list is the function
// List), in the text form the host prints.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::mathlink::host {

struct Expression
{
    enum class Kind
    {
        Integer,
        Real,
        String,
        Symbol,
        Function,
    };

    Kind kind = Kind::Symbol;
    std::int64_t integer = 0;
    double real = 0.0;
    // The string's text, the symbol's name or the function's head.
    std::string text;
    std::vector<Expression> arguments;

    static Expression makeInteger(std::int64_t value);
    static Expression makeReal(double value);
    static Expression makeString(std::string text);
    static Expression makeSymbol(std::string name);
    static Expression makeFunction(std::string head, std::vector<Expression> arguments = {});

    bool isSymbol(std::string_view name) const { return kind == Kind::Symbol && text == name; }
    bool isFunction(std::string_view head) const { return kind == Kind::Function && text == head; }
};

// The form the host prints: 5, 12., 8.25, "text", $Failed, Abort[], {1, 2}.
std::string inputForm(const Expression& expression);
// A real as the host prints it: the shortest text that reads back to the
// same value, with a trailing "." when it has no point ("12.", "-1.").
std::string realForm(double value);

// Nesting deeper than this is refused, on input and from the link.
inline constexpr int MaxExpressionDepth = 64;

// Parses one expression that fills the whole text. Integers ("5", "-3"),
// reals ("0.5", "19.", "1.5*^3", "2e-3"), strings with \" and \\ escapes,
// symbols (letters, digits and "$"), lists in braces and functions
// "Head[arg, ...]". An assignment "name = expression" becomes
// Set[name, expression]. The error text is set on failure.
std::optional<Expression> parseExpression(std::string_view text, std::string& error);

} // namespace morvane::mathlink::host
