// File-name helpers shared by the programs.
#pragma once

#include <string>
#include <string_view>

namespace morvane::framework {

// Cuts the last path component at its first dot and puts newExtension (given
// without a dot) after that dot; a last component without a dot gets
// "." + newExtension appended. "dir.v2/song.osc" with "mid" gives
// "dir.v2/song.mid", "a/b.c.d" with "sco" gives "a/b.sco".
std::string replaceExtensionAfterFirstDot(std::string_view path, std::string_view newExtension);

// Puts newExtension (given without a dot) in place of the last path
// component's own extension, from its last dot on; a last component without
// a dot gets "." + newExtension appended. "song.backup.osc" with "wav" gives
// "song.backup.wav", "dir.v2/song" gives "dir.v2/song.wav".
std::string replaceLastExtension(std::string_view path, std::string_view newExtension);

// The last path component from its last dot on, dot included, in upper case;
// empty when that component has no dot.
std::string upperExtension(std::string_view path);

// The path without its last component: "." when it has no '/', "/" for a
// component right below the root.
std::string directoryOf(std::string_view path);

// A file name as one argument of a started program: a relative name that
// begins with '-' gets "./" in front, so that the program cannot take it for
// an option.
std::string fileArgument(std::string_view path);

// The path made absolute against the current directory, read lexically: no
// link is resolved and ".." stays, since a link before it decides where it
// leads; "." components and repeated slashes go. The path as it is when it is
// empty or the current directory cannot be told.
std::string absolutePath(std::string_view path);

// Upper-cases the ASCII letters and leaves every other byte as it is.
std::string toUpperAscii(std::string_view text);

} // namespace morvane::framework
