#pragma once

#include "pitch_class_transformation.h"
#include "replacement_rule.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::brevok {

// What a composition is made of, as plain values: the axiom, the rules that
// rewrite it, the set types that shape its pitches, the number of
// generations and the auto-rescale switch. Copyable, so that a reader can
// fill a fresh one that replaces the document's only when the read succeeded.
struct LSystem
{
    std::string axiom;
    std::int32_t iterationCount = 0;
    std::vector<CReplacementRule> rules;
    std::vector<CPitchClassTransformation> setTypes;
    bool autoRescale = false;

    // The replacement of the first rule whose symbol equals the word byte
    // for byte, or the word itself when no rule has it.
    std::string_view replacement(std::string_view word) const;
    // The first rule with the symbol gets the text; without one, a new rule
    // is appended.
    void setReplacement(std::string_view symbol, std::string text);

    // The first set type with the name maps the fraction of an octave x:
    // its pitch class for x times 12, times 1/12. 0 when no set type has the name.
    double pitchClassFraction(std::string_view name, double x) const;
    // The first set type with the name, or a new one appended with twelve
    // zero entries, gets entry x = v (table units, unscaled).
    void setPitchClass(std::string_view name, double x, double v);

    const CPitchClassTransformation* findSetType(std::string_view name) const;
};

// The double nearest to 1/12: an octave's share of one semitone.
inline constexpr double OneTwelfth = 1.0 / 12.0;

} // namespace morvane::brevok
