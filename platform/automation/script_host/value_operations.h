#pragma once

#include "automation/variant.h"

#include <string>

namespace morvane::script {

// The operations that script expressions apply to values. Both throw
// ScriptError::typeMismatch() for a value they cannot work with.

// The text of a value as Echo and & show it: integers in decimal, doubles in
// the shortest text that reads back the same, True/False, Empty as nothing.
std::string textOf(const automation::Variant& value);

// Unary minus: integers stay integers (a 32-bit one that cannot be negated
// becomes a double), Empty is 0, anything else is negated as a double.
automation::Variant negate(const automation::Variant& value);

} // namespace morvane::script
