/*
 * Builds the WorkLimitReached exceptions. Each one carries a message naming the limit and its
 * value, with byte limits shown in whole megabytes.
 */
#include "work_limits.h"

namespace morvane::brevok {

namespace {

// Whole megabytes, rounded up so that a limit below one is not shown as 0.
std::string megabytes(std::uint64_t bytes)
{
    constexpr std::uint64_t Megabyte = std::uint64_t{1} << 20;
    // Adds one for any remainder, so 1 byte shows as 1 MB and 512 << 20 bytes as exactly 512.
    return std::to_string(bytes / Megabyte + (bytes % Megabyte != 0));
}

} // namespace

WorkLimitReached WorkLimitReached::notesPerRun(std::uint64_t limit)
{
    return WorkLimitReached("Iterate reached the limit of " + std::to_string(limit) +
                            " notes in one run.");
}

WorkLimitReached WorkLimitReached::turtleStackDepth(std::size_t limit)
{
    return WorkLimitReached("The turtle stack reached the limit of " + std::to_string(limit) +
                            " saved turtles.");
}

WorkLimitReached WorkLimitReached::freeDiskSpace(std::uint64_t floorBytes,
                                                 const std::string& fileName)
{
    // The writer passes in the larger of its reserve and one percent of the disk, so the message
    // names the floor that was actually enforced.
    return WorkLimitReached("Iterate reached the limit of " + megabytes(floorBytes) +
                            " MB kept free on the disk of " + fileName + ".");
}

WorkLimitReached WorkLimitReached::generationSize(std::uint64_t limitBytes)
{
    return WorkLimitReached("Iterate reached the limit of " + megabytes(limitBytes) +
                            " MB in one generation.");
}

} // namespace morvane::brevok
