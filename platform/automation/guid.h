/*
 * A Guid holds the four fields of a braced identifier text and can be parsed from it at compile
 * time. parse() checks the fixed layout, then reads each hex group through hexValue(). It returns
 * nothing for any wrong length, brace, dash or digit, and fromText() turns such a failure into a
 * compile error.
 */
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace morvane::automation {

// A 128-bit class or interface identifier, written in the braced text form
// "{38E0343B-8FAF-11CF-BB20-444553540000}". Parsing is constexpr, so that
// identifier constants are ready before any dynamic initialisation runs.
struct Guid
{
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};

    static constexpr std::optional<Guid> parse(std::string_view text);
    // For constants known to be valid: a malformed one does not compile.
    static consteval Guid fromText(std::string_view text) { return parse(text).value(); }
    std::string toString() const;

    friend constexpr bool operator==(const Guid&, const Guid&) = default;

private:
    static constexpr std::optional<std::uint32_t> hexValue(std::string_view digits);
};

// Reads hex digits of either case, most significant first. For example, "1F" gives 1, then 1 * 16
// + 15 = 31. The callers pass at most eight digits, so the value fits in 32 bits.
constexpr std::optional<std::uint32_t> Guid::hexValue(std::string_view digits)
{
    std::uint32_t value = 0;
    for (char c : digits) {
        std::uint32_t digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<std::uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<std::uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        else
            return std::nullopt;
        value = value * 16 + digit;
    }
    return value;
}

constexpr std::optional<Guid> Guid::parse(std::string_view text)
{
    // The 38 characters are two braces, 32 digits and four dashes, with the dashes at 9, 14, 19
    // and 24.
    if (text.size() != 38 || text.front() != '{' || text.back() != '}' || text[9] != '-' ||
        text[14] != '-' || text[19] != '-' || text[24] != '-')
        return std::nullopt;
    const auto d1 = hexValue(text.substr(1, 8));
    const auto d2 = hexValue(text.substr(10, 4));
    const auto d3 = hexValue(text.substr(15, 4));
    if (!d1 || !d2 || !d3)
        return std::nullopt;
    Guid guid;
    guid.data1 = *d1;
    // The casts lose nothing, since these groups are four hex digits each.
    guid.data2 = static_cast<std::uint16_t>(*d2);
    guid.data3 = static_cast<std::uint16_t>(*d3);
    // The last eight bytes start after the third dash: two at 20 and 22, then six after the fourth
    // dash, from 25 onwards in steps of two.
    constexpr std::size_t starts[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (std::size_t i = 0; i < 8; ++i) {
        const auto byte = hexValue(text.substr(starts[i], 2));
        if (!byte)
            return std::nullopt;
        guid.data4[i] = static_cast<std::uint8_t>(*byte);
    }
    return guid;
}

} // namespace morvane::automation
