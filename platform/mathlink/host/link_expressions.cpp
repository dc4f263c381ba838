/*
 * Moves whole expressions between a link and the Expression tree. readExpression peeks the kind of
 * the next token, takes it with the matching getter and recurses into a function's arguments.
 * putExpression writes a function depth-first as its head and count, then each argument. A failure
 * gives nothing or false, and the link keeps its own error.
 */
#include "host/link_expressions.h"

#include <algorithm>

namespace morvane::mathlink::host {

std::optional<Expression> readExpression(Link& link, int depth)
{
    // Depth 0 is the top expression, so a function's arguments are read at depth 1. The limit
    // bounds recursion on a deeply nested packet.
    if (depth > MaxExpressionDepth)
        return std::nullopt;
    const std::optional<TokenKind> kind = link.nextKind();
    if (!kind)
        return std::nullopt;
    switch (*kind) {
    case TokenKind::Integer:
        if (const auto value = link.getInteger64())
            return Expression::makeInteger(*value);
        return std::nullopt;
    case TokenKind::Real:
        if (const auto value = link.getDouble())
            return Expression::makeReal(*value);
        return std::nullopt;
    case TokenKind::String:
        if (auto text = link.getString())
            return Expression::makeString(std::move(*text));
        return std::nullopt;
    case TokenKind::Symbol:
        if (auto name = link.getSymbol())
            return Expression::makeSymbol(std::move(*name));
        return std::nullopt;
    case TokenKind::Function:
        break;
    // An end-of-packet token where an expression was expected means the packet ended before the
    // expression did.
    case TokenKind::EndOfPacket:
        return std::nullopt;
    }
    std::string head;
    std::int32_t count = 0;
    if (!link.getFunction(head, count))
        return std::nullopt;
    Expression function = Expression::makeFunction(std::move(head));
    // Arguments are read in the order the function token announced them; the first failure
    // discards the partly built function.
    for (std::int32_t i = 0; i < count; ++i) {
        std::optional<Expression> argument = readExpression(link, depth + 1);
        if (!argument)
            return std::nullopt;
        function.arguments.push_back(std::move(*argument));
    }
    return function;
}

bool putExpression(Link& link, const Expression& expression)
{
    switch (expression.kind) {
    case Expression::Kind::Integer:
        return link.putInteger(expression.integer);
    case Expression::Kind::Real:
        return link.putDouble(expression.real);
    case Expression::Kind::String:
        return link.putString(expression.text);
    case Expression::Kind::Symbol:
        return link.putSymbol(expression.text);
    case Expression::Kind::Function:
        break;
    }
    if (!link.putFunction(expression.text, static_cast<std::int32_t>(expression.arguments.size())))
        return false;
    // all_of stops at the first argument that fails to put, so the arguments after it are not
    // written.
    return std::all_of(
        expression.arguments.begin(), expression.arguments.end(),
        [&link](const Expression& argument) { return putExpression(link, argument); });
}

} // namespace morvane::mathlink::host
