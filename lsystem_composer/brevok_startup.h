#pragma once

#include <string>
#include <vector>

namespace morvane::brevok {

// Writes the registry entries by which clients create "BREVOK.BREVOKIC"
// objects in a Brevok started from programPath. A registry that cannot be
// written is left as it is.
void registerBrevok(const std::string& programPath);

// Brevok's start-up: serves its automation class when started for that,
// otherwise registers it, shows the main dialog and ends when it closes.
// Returns the program's exit status.
int runBrevok(const std::vector<std::string>& arguments, const std::string& programPath);

} // namespace morvane::brevok
