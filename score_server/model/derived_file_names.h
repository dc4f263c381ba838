// The names of the files that a score's own file name derives: its Csound
// texts and, until the user chooses others, its output MIDI and sound files.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace morvane::palvero {

// The score's file name with extension (given without a dot) in place of
// its own last one: "song.backup.osc" derives "song.backup.wav".
std::string derivedFileName(std::string_view scoreName, std::string_view extension);

// Whether name is what scoreName derives with one of the extensions, as
// names are derived now or were derived before (cut at the first dot of the
// file name), so that the names stored in older archives count too.
bool isDerivedFileName(std::string_view name, std::string_view scoreName,
                       std::span<const std::string_view> extensions);

} // namespace morvane::palvero
