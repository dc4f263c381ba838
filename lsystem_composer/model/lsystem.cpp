/*
 * Looks up and edits the L-system's rules and set types by name. Each list is searched in order
 * and the first match wins. An unknown name falls back to the word itself, to 0.0, or to a new
 * entry.
 */
#include "lsystem.h"

#include <algorithm>

namespace morvane::brevok {

std::string_view LSystem::replacement(std::string_view word) const
{
    for (const CReplacementRule& rule : rules)
        if (rule.symbol == word)
            return rule.replacement;
    // A word without a rule returns itself, so the returned view lives only as long as the
    // caller's word.
    return word;
}

void LSystem::setReplacement(std::string_view symbol, std::string text)
{
    const auto rule = std::ranges::find(rules, symbol, &CReplacementRule::symbol);
    if (rule != rules.end())
        rule->replacement = std::move(text);
    else
        rules.push_back({std::string(symbol), std::move(text)});
}

const CPitchClassTransformation* LSystem::findSetType(std::string_view name) const
{
    const auto setType = std::ranges::find(setTypes, name, &CPitchClassTransformation::symbol);
    return setType == setTypes.end() ? nullptr : &*setType;
}

double LSystem::pitchClassFraction(std::string_view name, double x) const
{
    const CPitchClassTransformation* setType = findSetType(name);
    // x is a fraction of an octave: x 0.5 looks up pitch class 6, and the result is scaled back by
    // one twelfth.
    return setType ? setType->pitchClass(x * 12) * OneTwelfth : 0.0;
}

void LSystem::setPitchClass(std::string_view name, double x, double v)
{
    const auto setType = std::ranges::find(setTypes, name, &CPitchClassTransformation::symbol);
    if (setType != setTypes.end()) {
        setType->setPitchClass(x, v);
        return;
    }
    // The new set type joins the list only once its entry is set.
    CPitchClassTransformation created;
    created.symbol = name;
    created.setPitchClass(x, v);
    setTypes.push_back(std::move(created));
}

} // namespace morvane::brevok
