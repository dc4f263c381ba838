// Reading a whole file that a member takes in as text.
#pragma once

#include <string>

namespace morvane::vesk {

// The bytes of the file, opened read-only. Throws FileException when it
// cannot be read, std::bad_alloc when it is larger than the free memory.
std::string readFileText(const std::string& path);

} // namespace morvane::vesk
