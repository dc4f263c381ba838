#pragma once

#include "automation/script_host/syntax.h"

#include <optional>
#include <string_view>

namespace morvane::script {

// Parses one script line. A blank line or one holding only a comment gives
// no statement. Throws ParseError saying what is wrong with the line.
std::optional<Statement> parseLine(std::string_view line);

} // namespace morvane::script
