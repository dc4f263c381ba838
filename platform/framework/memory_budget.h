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

// Whether the process runs under a limit of its address space or of its data
// (ulimit -v, ulimit -d). There the C library's allocator, which reserves a
// region of its own (64 MiB) for each further thread that allocates, and
// keeps it for as long as the process lives, may fail an allocation that
// one thread alone would have made.
bool addressSpaceIsLimited();

} // namespace morvane::framework
