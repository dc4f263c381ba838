// A guard against counts that cannot be held: lists sized from outside input
// (a file, an automation caller) check the memory they would take first, so
// that an absurd count fails as an allocation failure instead of driving the
// machine out of memory.
#pragma once

#include <cstdint>

namespace morvane::framework {

// Throws std::bad_alloc when `count` elements of `bytesPerElement` bytes each
// would take more than the physical memory that is free now.
void reserveMemoryFor(std::uint64_t count, std::uint64_t bytesPerElement);

} // namespace morvane::framework
