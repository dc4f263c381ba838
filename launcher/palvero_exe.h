#pragma once

#include <string>
#include <vector>

namespace morvane::launcher {

inline constexpr const char* ApplicationTitle = "PalveroExe";

// The launcher's whole life: binds to the score server, imports every
// argument into one score, each argument whole as one path, shows the score
// window and ends when it closes. A path whose import fails is reported and
// the next one goes on. An archive that loads gives the score its path, made
// absolute, as the file name, so that the window names it and Save writes
// back to it.
int runPalveroExe(const std::vector<std::string>& arguments);

} // namespace morvane::launcher
