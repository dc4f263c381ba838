#include "work_limits.h"

namespace morvane::brevok {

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
    // Whole megabytes, rounded up so that a floor below one is not shown as 0.
    constexpr std::uint64_t Megabyte = std::uint64_t{1} << 20;
    const std::uint64_t megabytes = floorBytes / Megabyte + (floorBytes % Megabyte != 0);
    return WorkLimitReached("Iterate reached the limit of " + std::to_string(megabytes) +
                            " MB kept free on the disk of " + fileName + ".");
}

} // namespace morvane::brevok
