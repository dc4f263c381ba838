#pragma once

#include "automation/automation_exception.h"

#include <cstddef>
#include <cstdint>
#include <string>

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
    // Text in one generation, line ends included: 512 MB. Every note can be
    // written out on its own as the six words that place it (ai, as, al, ao,
    // ad, ap) and the note word n: with arguments of up to 16 characters and
    // a line end after each word, 6 * 20 + 3 = 123 bytes. So even a piece of
    // as many notes as one run may send, each placed that way, needs less
    // than 2^22 * 128 bytes = 512 MB; pieces that move the turtle step by
    // step need far less (the rule a -> n +s1 a about 8 bytes a note). A
    // rule set that doubles its text every generation reaches the limit
    // after about 1 GB of rewriting, with less than 1 GB of work files on
    // the disk at any time.
    std::uint64_t maximumGenerationBytes = std::uint64_t{512} << 20;
    // Rewriting stops when the disk that holds the work files has less
    // free space left than this, or than 1% of its size when that is more.
    std::uint64_t minimumFreeDiskBytes = std::uint64_t{64} << 20;
    // How much text is written between two looks at the free disk space.
    std::uint64_t diskCheckInterval = std::uint64_t{16} << 20;
};

// The failure of a run that reached one of the limits above. Its text names
// the limit and its value, so that nobody takes it for a shortage of memory
// or a full disk; a caller through automation receives it with the code
// WorkLimitReached::Code.
class WorkLimitReached : public automation::AutomationException
{
public:
    static constexpr std::int32_t Code = 1;

    static WorkLimitReached notesPerRun(std::uint64_t limit);
    static WorkLimitReached turtleStackDepth(std::size_t limit);
    static WorkLimitReached generationSize(std::uint64_t limitBytes);
    // `floorBytes` is the free space kept on the disk of the work file `fileName`.
    static WorkLimitReached freeDiskSpace(std::uint64_t floorBytes, const std::string& fileName);

private:
    explicit WorkLimitReached(std::string text) : AutomationException(Code, std::move(text)) {}
};

} // namespace morvane::brevok
