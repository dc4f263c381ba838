// One call of an external function as the link delivers it: the row's
// index and its arguments, read by the row's argument types, and the
// answer the function gives.
#pragma once

#include "model/score_handle_functions.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace morvane::tolvane {

// Integer, Real, String and RealList arguments, in this order of alternatives.
using ArgumentValue = std::variant<std::int32_t, double, std::string, std::vector<double>>;
// Nothing, an Integer or a Real.
using Answer = std::variant<std::monostate, std::int32_t, double>;

// Calls the function of row `index` with arguments of the row's types.
Answer callScoreFunction(ScoreHandleFunctions& functions, std::size_t index,
                         const std::vector<ArgumentValue>& arguments);

} // namespace morvane::tolvane
