#pragma once

#include <cstdint>

namespace morvane::framework {
class FileException;
}

namespace morvane::brevok {

// Shows the failure's message, naming its file, in a message box with an OK
// button and returns its cause code.
std::int32_t reportFileFailure(const framework::FileException& failure);

} // namespace morvane::brevok
