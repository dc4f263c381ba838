#pragma once

#include "score.h"

#include <cstdint>

namespace morvane::palvero {

// The scene file of the score window's VRML display, in the current directory.
inline constexpr const char* VrmlDisplayFilename = "CSVrml.wrl";

// Writes the score's VRML scene to VrmlDisplayFilename and asks the shell to
// open it; returns the shell's result. A scene that cannot be written fails
// as a framework::FileException, and a scene left from an earlier display is
// not shown.
std::int32_t displayVrmlScene(CScore& score);

} // namespace morvane::palvero
