// Whether a Csound score gives Csound anything to play.
#pragma once

#include <string>

namespace morvane::framework {

// Whether the score text in the file holds a note statement: a line whose
// first character other than blanks and tabs is "i". Without one Csound has
// nothing to play (and may render silence without end). A file that is not
// a regular file, or cannot be read, counts as holding notes, so that Csound
// itself reports what is wrong with it.
bool scoreFileHasNotes(const std::string& path);

} // namespace morvane::framework
