#pragma once

#include <cstddef>
#include <cstdint>

namespace morvane::brevok {

// How far a composition may grow before it stops instead of taking the
// machine down. A rule set can double its text with every generation, so
// these bound what one run may cost.
struct WorkLimits
{
    // Notes that one Iterate may send to the score: far beyond any piece,
    // and about 400 MB in the score server.
    std::uint64_t maximumNotesPerRun = std::uint64_t{1} << 22;
    // Turtles saved on the stack at once: about 50 MB.
    std::size_t maximumTurtleStackDepth = std::size_t{1} << 18;
    // Rewriting stops when the disk that holds the work files has less
    // free space left than this, or than 1% of its size when that is more.
    std::uint64_t minimumFreeDiskBytes = std::uint64_t{64} << 20;
    // How much text is written between two looks at the free disk space.
    std::uint64_t diskCheckInterval = std::uint64_t{16} << 20;
};

} // namespace morvane::brevok
