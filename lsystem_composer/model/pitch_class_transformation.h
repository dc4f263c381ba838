#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace morvane::brevok {

// One named pitch-class set type: entry k of the table is the pitch class,
// in semitones, that pitch class k is mapped to.
class CPitchClassTransformation
{
public:
    static constexpr std::uint16_t RecordVersion = 2;
    static constexpr std::size_t InitialEntryCount = 12;
    // A table may grow to this many entries (64 MB) through puts.
    static constexpr std::size_t MaximumEntryCount = std::size_t{1} << 24;

    std::string symbol;
    std::vector<std::int32_t> table = std::vector<std::int32_t>(InitialEntryCount, 0);

    // Entry |x| truncated toward zero, negated when x is negative; 0 for an
    // index outside the table or not a number.
    double pitchClass(double x) const;
    // Entry x truncated toward zero becomes v truncated toward zero, clamped
    // into the 32-bit range (not a number gives 0). An index at or past the
    // end grows the table with zero entries first; a negative index or not a
    // number changes nothing. Throws std::bad_alloc when the table would grow
    // past MaximumEntryCount or could not be held.
    void setPitchClass(double x, double v);
};

// v truncated toward zero and clamped into the 32-bit range; 0 for not a number.
std::int32_t truncateToInt32(double v);

} // namespace morvane::brevok
