/*
 * Builds binary test input from readable hexadecimal text.
 */
#pragma once

#include <string>
#include <string_view>

namespace morvane::framework::test_support {

// Bytes written as hexadecimal pairs, blanks ignored: "02 00" is 0x02 0x00.
inline std::string bytes(std::string_view hex)
{
    std::string out;
    int high = -1;
    for (const char c : hex) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        // Every character that is not a hex digit is skipped, and a lone trailing digit is
        // dropped: "A 1 b" gives only 0xA1.
        if (digit < 0)
            continue;
        if (high < 0) {
            high = digit;
        } else {
            out.push_back(static_cast<char>(high * 16 + digit));
            high = -1;
        }
    }
    return out;
}

} // namespace morvane::framework::test_support
