/*
 * Writes every note as one row of fixed-decimal numbers for the number table.
 */
#include "model/number_table.h"

#include "framework/number_text.h"

#include <cstdint>

namespace morvane::palvero {

namespace {

constexpr int Decimals = 6;

} // namespace

std::string numberTable(const ScoreData& score)
{
    std::string out;
    for (const CNote& note : score.notes) {
        for (std::size_t i = 0; i < CNote::DimensionCount; ++i) {
            // pField gives 0.0 for a missing field, so a note of three p-fields still writes six
            // numbers, the last three "0.000000".
            out += framework::formatFixed(note.pField(static_cast<std::int64_t>(i)), Decimals);
            out += ' ';
        }
        out += "1.0\r\n";
    }
    return out;
}

} // namespace morvane::palvero
