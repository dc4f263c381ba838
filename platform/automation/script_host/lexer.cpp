/*
 * Turns one script line into tokens with a single left-to-right scanner. Each loop step skips
 * blanks, looks at the next character and hands off to the reader for a name, number, string or
 * punctuation mark; each reader moves position_ past what it took. A quote mark outside a string
 * ends the scan, an End token always closes the list, and errors throw ParseError quoting the
 * offending text.
 */
#include "automation/script_host/lexer.h"

#include "automation/script_host/parse_error.h"

namespace morvane::script {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isLetter(char c)
{
    // Only ASCII letters can start or continue a name; any byte outside ASCII falls through to
    // takePunctuation, which rejects it.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isIdentifierPart(char c)
{
    return isLetter(c) || isDigit(c) || c == '_';
}

class LineScanner
{
public:
    explicit LineScanner(std::string_view line) : line_(line) {}

    std::vector<Token> scan()
    {
        std::vector<Token> tokens;
        while (skipBlanks()) {
            const char c = line_[position_];
            // The comment mark is only checked here, between tokens, so a quote mark inside a
            // string literal stays text.
            if (c == '\'')
                break;
            if (isLetter(c))
                tokens.push_back({TokenKind::Identifier, takeWhile(isIdentifierPart)});
            else if (isDigit(c) || (c == '.' && startsNumberAfter(tokens) && nextIsDigit()))
                tokens.push_back({TokenKind::Number, takeNumber()});
            else if (c == '"')
                tokens.push_back({TokenKind::String, takeString()});
            else
                tokens.push_back({takePunctuation(), std::string(1, c)});
        }
        tokens.push_back({TokenKind::End, {}});
        return tokens;
    }

private:
    bool skipBlanks()
    {
        while (position_ < line_.size() && (line_[position_] == ' ' || line_[position_] == '\t'))
            ++position_;
        // Returns false once only spaces and tabs remain, and that ends the scan.
        return position_ < line_.size();
    }

    bool nextIsDigit() const
    {
        return position_ + 1 < line_.size() && isDigit(line_[position_ + 1]);
    }

    // A point directly after a name or a closing parenthesis selects a
    // member; anywhere else it may start a number such as .5.
    static bool startsNumberAfter(const std::vector<Token>& tokens)
    {
        return tokens.empty() || (tokens.back().kind != TokenKind::Identifier &&
                                  tokens.back().kind != TokenKind::RightParenthesis);
    }

    template <class Predicate> std::string takeWhile(Predicate accepts)
    {
        const std::size_t start = position_;
        while (position_ < line_.size() && accepts(line_[position_]))
            ++position_;
        return std::string(line_.substr(start, position_ - start));
    }

    // Digits with an optional fraction and an optional exponent; whatever
    // runs on after them (a letter, another point) makes the number malformed.
    std::string takeNumber()
    {
        const std::size_t start = position_;
        takeWhile(isDigit);
        if (position_ < line_.size() && line_[position_] == '.') {
            ++position_;
            takeWhile(isDigit);
        }
        bool wellFormed = true;
        if (position_ < line_.size() && (line_[position_] == 'e' || line_[position_] == 'E')) {
            ++position_;
            if (position_ < line_.size() && (line_[position_] == '+' || line_[position_] == '-'))
                ++position_;
            // An e with no digits after it, as in 1e or 1e+, makes the number malformed.
            wellFormed = !takeWhile(isDigit).empty();
        }
        const bool runsOn = position_ < line_.size() &&
                            (isIdentifierPart(line_[position_]) || line_[position_] == '.');
        if (!wellFormed || runsOn) {
            // The rest of the run-on text is swallowed so the message shows it whole: 12abc is
            // reported as "12abc", and 1.2.3 as "1.2.3".
            takeWhile([](char c) { return isIdentifierPart(c) || c == '.'; });
            throw ParseError("malformed number \"" +
                             std::string(line_.substr(start, position_ - start)) + "\"");
        }
        return std::string(line_.substr(start, position_ - start));
    }

    // A string literal; two quotes in a row stand for one quote.
    std::string takeString()
    {
        std::string value;
        ++position_;
        while (position_ < line_.size()) {
            const char c = line_[position_++];
            if (c != '"') {
                value += c;
                continue;
            }
            // Example: "a""b" yields the value a"b; a quote not followed by another quote closes
            // the literal.
            if (position_ < line_.size() && line_[position_] == '"') {
                value += '"';
                ++position_;
                continue;
            }
            return value;
        }
        // Reaching the end of the line inside a string is an error, because a literal cannot span
        // lines.
        throw ParseError("unterminated string");
    }

    TokenKind takePunctuation()
    {
        const char c = line_[position_++];
        switch (c) {
        case '.':
            return TokenKind::Dot;
        case ',':
            return TokenKind::Comma;
        case '(':
            return TokenKind::LeftParenthesis;
        case ')':
            return TokenKind::RightParenthesis;
        case '=':
            return TokenKind::Equals;
        case '&':
            return TokenKind::Ampersand;
        case '-':
            return TokenKind::Minus;
        default:
            throw ParseError("unexpected character " + describeCharacter(c));
        }
    }

    static std::string describeCharacter(char c)
    {
        const auto code = static_cast<unsigned char>(c);
        // Printable ASCII is shown in quotes; any other byte is shown as 0x followed by two
        // uppercase hex digits, as in 0xE9.
        if (code >= 0x20 && code < 0x7F)
            return "\"" + std::string(1, c) + "\"";
        static const char hex[] = "0123456789ABCDEF";
        return std::string("0x") + hex[code >> 4] + hex[code & 0xF];
    }

    std::string_view line_;
    std::size_t position_ = 0;
};

} // namespace

std::vector<Token> tokenizeLine(std::string_view line)
{
    return LineScanner(line).scan();
}

std::string describeToken(const Token& token)
{
    // End has no text, so it gets a phrase of its own; string tokens are labelled so that the
    // literal "x" reads differently from the name x.
    switch (token.kind) {
    case TokenKind::End:
        return "end of line";
    case TokenKind::String:
        return "string \"" + token.text + "\"";
    default:
        return "\"" + token.text + "\"";
    }
}

} // namespace morvane::script
