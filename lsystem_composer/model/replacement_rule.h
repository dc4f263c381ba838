#pragma once

#include <cstdint>
#include <string>

namespace morvane::brevok {

// One context-free rewriting rule: every word equal to the symbol is
// replaced by the replacement text, zero or more words separated by blanks.
struct CReplacementRule
{
    static constexpr std::uint16_t RecordVersion = 1;

    std::string symbol;
    std::string replacement;
};

} // namespace morvane::brevok
