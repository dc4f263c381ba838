// Where the Csound manual lives on this machine, if anywhere.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace morvane::framework {

// The places Debian's documentation packages install the manual's contents page.
std::vector<std::string> csoundManualCandidates();

// The first candidate that exists as a regular file.
std::optional<std::string> findCsoundManual(const std::vector<std::string>& candidates);

// True for the help file name that stands for the Csound manual ("CSOUND.HLP", any case).
bool isCsoundHelpFile(const std::string& helpFile);

} // namespace morvane::framework
