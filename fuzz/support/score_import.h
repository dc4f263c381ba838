// Harnesses of the score object's import members.
#pragma once

#include "score.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace morvane::fuzz {

using ScoreImport = std::int32_t (palvero::CScore::*)(std::string path);

// Writes the input to the file `name` and reads it into a new score object
// with `import`.
void importIntoNewScore(std::string_view name, const std::uint8_t* data, std::size_t size,
                        ScoreImport import);

} // namespace morvane::fuzz
