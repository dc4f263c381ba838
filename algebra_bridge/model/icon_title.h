// The title of the bridge's icon window: the program's name, and once the
// link is open its name in parentheses.
#pragma once

#include <string>
#include <string_view>

namespace morvane::tolvane {

// The file name of the program's path without its folder, cut at its first ".".
std::string programTitle(std::string_view programPath);

// The title (at most 61 characters of it), "(", the link name cut so that
// the text so far holds at most 62 characters, and ")".
std::string titleWithLinkName(std::string_view title, std::string_view linkName);

} // namespace morvane::tolvane
