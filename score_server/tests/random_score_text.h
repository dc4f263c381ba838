// Random Csound score text for tests that compare two ways of reading it:
// numbers in every form the text parse meets, and lines of every kind.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

namespace morvane::palvero::test_support {

class RandomScoreText
{
public:
    explicit RandomScoreText(std::uint64_t seed) : m_random(seed) {}

    // One number as it may stand in a note line: short and long decimals,
    // exponents, hexadecimal numbers, inf and nan in their spellings, what
    // printf writes, and tokens that are no number or only begin with one.
    std::string number()
    {
        switch (below(12)) {
        case 0:
        case 1:
        case 2:
            return decimal(1 + below(19));
        case 3:
            return decimal(20 + below(30));
        case 4:
            return decimal(1 + below(12)) + (below(2) ? "e" : "E") + sign() + digits(below(4));
        case 5:
            return printed("%.9g");
        case 6:
            return printed("%.17g");
        case 7:
            return sign() + "0x" + hexDigits(below(6)) +
                   (below(2) ? "." + hexDigits(below(6)) : "") +
                   (below(2) ? "p" + sign() + digits(1 + below(3)) : "");
        case 8: {
            static const char* const words[] = {"nan",   "NaN",     "nan(123)", "nan(",
                                                "INF",   "nf",      "Infinity", "-INFINITY",
                                                "1e400", "-1e-400", "4.9e-324", "9007199254740993"};
            return sign() + words[below(std::size(words))];
        }
        case 9: {
            static const char* const odd[] = {"abc", ".",    "-",     "+.",  "--1",
                                              "1,5", "5x",   "1.5.5", "1_0", "12)",
                                              "\v5", "5\f6", "e5",    "0x",  ";"};
            return odd[below(std::size(odd))];
        }
        case 10:
            return std::string(1 + below(3), '0') + decimal(1 + below(10));
        default:
            return digits(1 + below(8)) + (below(2) ? "." : "");
        }
    }

    // Between numbers: runs of blanks, tabs, the letter i and carriage
    // returns, which all separate.
    std::string separator()
    {
        static const char separators[] = {' ', ' ', ' ', '\t', 'i', '\r'};
        std::string text;
        for (std::size_t n = 1 + below(3); n > 0; --n)
            text += separators[below(std::size(separators))];
        return text;
    }

    // A score text of about `lines` lines: notes (some with many p-fields,
    // some indented), function statements, comments, blank lines and other
    // statements, ended by LF, CR LF or a stray CR before LF, the last line
    // sometimes without its end.
    std::string text(std::size_t lines)
    {
        std::string text;
        for (std::size_t i = 0; i < lines; ++i) {
            text += line();
            if (i + 1 < lines || below(2))
                text += lineEnd();
        }
        return text;
    }

    std::size_t below(std::size_t bound) { return static_cast<std::size_t>(m_random() % bound); }

private:
    std::string line()
    {
        switch (below(10)) {
        case 0:
            return "f" + std::to_string(below(20)) + " 0 4096 10 1" + (below(2) ? "\t; sine" : "");
        case 1:
            return "; i 9 9 9 a comment";
        case 2:
            return below(2) ? "" : "\r";
        case 3:
            return std::string(1 + below(2), below(2) ? ' ' : '\t') + "i 2 0 1";
        case 4:
            return below(2) ? "t 0 60" : "e";
        case 5:
            return noteLine(7 + below(60));
        default:
            return noteLine(below(8));
        }
    }

    std::string noteLine(std::size_t fields)
    {
        std::string line = below(4) ? "i" : "i ";
        for (std::size_t i = 0; i < fields; ++i)
            line += (i == 0 && below(2) ? "" : separator()) + number();
        return line;
    }

    std::string lineEnd()
    {
        static const char* const ends[] = {"\n", "\r\n", "\r\n", "\r\r\n"};
        return ends[below(std::size(ends))];
    }

    std::string sign()
    {
        static const char* const signs[] = {"", "", "-", "+"};
        return signs[below(std::size(signs))];
    }

    std::string digits(std::size_t count)
    {
        std::string text;
        for (; count > 0; --count)
            text += static_cast<char>('0' + below(10));
        return text;
    }

    std::string hexDigits(std::size_t count)
    {
        std::string text;
        for (; count > 0; --count)
            text += "0123456789abcdefABCDEF"[below(22)];
        return text;
    }

    // `count` digits with a point among them (or before or after them).
    std::string decimal(std::size_t count)
    {
        std::string text = digits(count);
        if (below(4) != 0)
            text.insert(below(count + 1), ".");
        return sign() + text;
    }

    std::string printed(const char* format)
    {
        char buffer[64];
        const int length =
            std::snprintf(buffer, sizeof buffer, format, std::bit_cast<double>(m_random()));
        return std::string(buffer, static_cast<std::size_t>(length));
    }

    std::mt19937_64 m_random;
};

} // namespace morvane::palvero::test_support
