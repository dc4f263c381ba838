// Harnesses of readers that take a path: the input's bytes go to a file in a
// directory of the process's own, removed when the process ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace morvane::fuzz {

// The directory, made on first use under $TMPDIR (else /tmp).
const std::string& inputDirectory();

// Writes the bytes to the file `name` of inputDirectory(), replacing what it
// held, and returns its path.
std::string writeInputFile(std::string_view name, const std::uint8_t* data, std::size_t size);

} // namespace morvane::fuzz
