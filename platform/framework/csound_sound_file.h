// Which sound file a Csound command line makes Csound write.
#pragma once

#include <string>
#include <vector>

namespace morvane::framework {

// The file Csound writes for arguments (its argument vector, program name
// first): the name given with -o (also inside a group of letters, "-WHRo
// NAME", or as "--output=NAME"), else Csound's own default: "test.wav",
// "test.aif" or "test" (no header), as the last of the letters W, A and h
// asks, "test.wav" without any. named, when not empty, stands in for the -o
// name. Csound puts a relative name into the directory $SFDIR when that is
// set, and so does this.
std::string csoundSoundFile(const std::vector<std::string>& arguments, const std::string& named);

} // namespace morvane::framework
