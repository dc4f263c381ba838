#pragma once

#include "automation/variant.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace morvane::script {

// The operations that script expressions apply to values. textOf and negate
// throw ScriptError::typeMismatch() for a value they cannot work with.

// The text of a value as Echo and & show it: integers in decimal, doubles in
// the shortest text that reads back the same, True/False, Empty as nothing.
std::string textOf(const automation::Variant& value);

// The longest text that & and Echo join from several pieces. Without a
// limit, a few lines that double a string would take all the memory there
// is; with it, no statement copies more than a few times this much.
inline constexpr std::size_t MaxJoinedTextLength = std::size_t{1} << 20;

// Appends piece to text. Throws ScriptError::outOfMemory() instead when text
// already holds something and the two would be longer than
// MaxJoinedTextLength; a single piece, such as a long property value, may be
// longer.
void appendText(std::string& text, std::string_view piece);

// Unary minus: integers stay integers (a 32-bit one that cannot be negated
// becomes a double), Empty is 0, anything else is negated as a double.
automation::Variant negate(const automation::Variant& value);

} // namespace morvane::script
