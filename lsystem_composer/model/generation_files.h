#pragma once

#include "framework/file.h"
#include "lsystem.h"
#include "run_checkpoint.h"
#include "work_directory.h"
#include "work_file_text.h"
#include "work_limits.h"

#include <vector>

namespace morvane::brevok {

inline constexpr const char* SourceFileName = "Source.tmp";
inline constexpr const char* TargetFileName = "Target.tmp";

// The two work files through which Iterate streams one generation into the
// next, in the current directory: "Target.tmp" receives the generation being
// written and in the end holds the last one, "Source.tmp" holds the
// generation being read. Nothing of a generation is held in memory but one
// line and one word; one write buffer and one read buffer serve every
// generation. The directory stays locked while the object lives. A run that
// ends without keeping its last generation (a limit, a stop, a failure)
// leaves no work file behind: the files it made hold a partial generation
// that nothing can use, and may be large.
class GenerationFiles
{
public:
    // Locks the directory and creates "Target.tmp". Throws FileException.
    explicit GenerationFiles(const WorkLimits& limits);
    // Removes the work files that this run made and does not keep.
    ~GenerationFiles();

    GenerationFiles(const GenerationFiles&) = delete;
    GenerationFiles& operator=(const GenerationFiles&) = delete;

    // Generation 0, with no line end after it.
    void writeAxiom(std::string_view axiom);
    // Hands what is buffered of the generation being written to "Target.tmp".
    // Throws FileException.
    void finishGeneration() { m_writer.flush(); }
    // Makes the finished generation the source of the next: removes
    // "Source.tmp", renames "Target.tmp" to it and creates "Target.tmp"
    // anew. Returns 0, or the error number of the failed rename; throws
    // FileException when "Target.tmp" cannot be created.
    int startPass();
    // Writes, for each word of the source, its replacement on a line of its
    // own, passing the checkpoint before each word. Throws WorkLimitReached
    // when the generation grows past its limit.
    void rewritePass(const LSystem& lsystem, RunCheckpoint& checkpoint);
    // Closes and removes "Source.tmp"; 0 when it is gone, else the error number.
    int removeSource();
    // Reads the last, finished generation from its start.
    WordReader readLastGeneration();
    // The run has succeeded: "Target.tmp" stays with the last generation.
    void keepLastGeneration() { m_keepTarget = true; }

    // The bytes of text written to the work files so far.
    std::uint64_t bytesWritten() const { return m_writer.bytesWritten(); }

private:
    WorkDirectory m_directory;
    framework::File m_source;
    framework::File m_target;
    // Writes to whichever file m_target holds.
    WorkFileWriter m_writer;
    std::vector<char> m_readBuffer;
    // The work files that this run made and that are still its own.
    bool m_madeSource = false;
    bool m_madeTarget = false;
    bool m_keepTarget = false;
};

} // namespace morvane::brevok
