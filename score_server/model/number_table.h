#pragma once

#include "model/score_data.h"

#include <string>

namespace morvane::palvero {

// The number table (".dat"): one line per note with its stored first six
// p-fields (the pitch untempered), six decimals each, and a constant 1.0
// column, each line ended by CR LF.
std::string numberTable(const ScoreData& score);

} // namespace morvane::palvero
