#pragma once

#include <cstdint>

namespace morvane::framework {
class FileException;
}

namespace morvane::brevok {

// Shows the failure's message, naming its file, in a message box with an OK
// button and returns its cause code.
std::int32_t reportFileFailure(const framework::FileException& failure);

// Says that a document without a file name cannot be saved, and returns the
// cause of a file that was not found.
std::int32_t reportMissingFileName();

} // namespace morvane::brevok
