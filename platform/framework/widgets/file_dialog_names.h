// The file dialog's request, as the programs write it, in Qt's terms.
#pragma once

#include <string>
#include <string_view>

namespace morvane::framework {

// Converts "desc|pattern|desc|pattern||" into Qt's "desc (pattern);;...".
// Several patterns of one entry, separated by ';', become one group
// separated by blanks; "*.*" becomes "*", since on Linux it would only match
// names with a dot. A description that already ends with its own pattern
// group, as "Morvane score (*.osc)" does, keeps only the converted group.
// An entry without a pattern is dropped; an empty filter gives "".
std::string qtNameFilter(std::string_view windowsFilter);

// The chosen path with "." + extension appended when its last component has
// no dot and an extension is given.
std::string withDefaultExtension(std::string path, std::string_view extension);

} // namespace morvane::framework
