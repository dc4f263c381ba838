#pragma once

#include "score.h"

#include <cstdint>

namespace morvane::palvero {

// The scene file of the score window's VRML display, in the current directory.
inline constexpr const char* VrmlDisplayFilename = "CSVrml.wrl";

// Writes the score's VRML scene to VrmlDisplayFilename and asks the shell to
// open it. Returns the shell's result, or 0 when the file could not be
// opened for writing (the user has been told, and a scene left from an
// earlier display is not shown). A failure while writing is thrown as
// framework::FileException.
std::int32_t displayVrmlScene(CScore& score);

} // namespace morvane::palvero
