#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace morvane::script {

enum class TokenKind
{
    Identifier,
    Number,
    String,
    Dot,
    Comma,
    LeftParenthesis,
    RightParenthesis,
    Equals,
    Ampersand,
    Minus,
    End,
};

// One token of a script line. `text` is the identifier or the number as
// written, or the string literal's value with its doubled quotes undone.
struct Token
{
    TokenKind kind = TokenKind::End;
    std::string text;
};

// Splits one script line into tokens, ending with an End token; a `'`
// outside a string starts a comment that runs to the end of the line.
// Throws ParseError for an unterminated string, a malformed number or a
// character that belongs to no token.
std::vector<Token> tokenizeLine(std::string_view line);

// How a token is shown in a parse error message.
std::string describeToken(const Token& token);

} // namespace morvane::script
