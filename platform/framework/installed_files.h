// Where the programs find what is installed with them. Programs live in
// PREFIX/bin and their data in PREFIX/share/morvane; the build tree has the
// same layout, so a program finds its data in both.
#pragma once

#include <string>
#include <string_view>

namespace morvane::framework {

// The directory of the running program; empty when it cannot be told.
std::string programDirectory();

// The directory of the installed data, beside the program's directory.
std::string dataDirectory();

// The path of a help page ("Morvane.htm") among the installed data.
std::string helpPagePath(std::string_view page);

} // namespace morvane::framework
