#pragma once

#include <exception>
#include <string>

namespace morvane::automation {

// The text a program shows for a command that failed with `failure`: a
// file's or an archive's own message, a failed call's or a member's
// description, the insufficient-memory text, and the internal application
// error for anything else.
std::string failureDescription(std::exception_ptr failure);

} // namespace morvane::automation
