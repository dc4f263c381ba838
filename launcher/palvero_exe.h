#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace morvane::launcher {

inline constexpr const char* ApplicationTitle = "PalveroExe";

// The words of a command line: runs of blanks, tabs, line feeds and carriage
// returns separate them; there is no quoting.
std::vector<std::string> commandLineWords(std::string_view commandLine);

// The launcher's whole life: binds to the score server, imports every word
// of the command line into one score, shows the score window and ends when
// it closes. A word whose import fails is reported and the next one goes on.
int runPalveroExe(const std::vector<std::string>& arguments);

} // namespace morvane::launcher
