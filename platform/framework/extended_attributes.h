// The extended attributes of files, among them the POSIX ACL
// ("system.posix_acl_access") that widens or narrows what the mode allows.
#pragma once

#include <string>

namespace morvane::framework {

// Gives the open file `to` exactly the extended attributes of the file at
// `from` (not followed when it is a symbolic link): attributes it lacks are
// set, differing ones rewritten and extra ones (an ACL inherited from its
// directory, say) removed. False when an attribute cannot be read, set or
// removed: one the process may not set (a file capability, a security
// label), or a file system that holds none.
bool copyExtendedAttributes(const std::string& from, int to);

} // namespace morvane::framework
