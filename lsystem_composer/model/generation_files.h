#pragma once

#include "framework/file.h"
#include "lsystem.h"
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
// generation. The directory stays locked while the object lives.
class GenerationFiles
{
public:
    // Locks the directory and creates "Target.tmp". Throws FileException.
    explicit GenerationFiles(const WorkLimits& limits);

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
    // own. Throws framework::WorkCancelled when cancellation is requested.
    void rewritePass(const LSystem& lsystem);
    // Closes and removes "Source.tmp"; 0 when it is gone, else the error number.
    int removeSource();
    // Reads the last, finished generation from its start.
    WordReader readLastGeneration();

    // The bytes of text written to the work files so far.
    std::uint64_t bytesWritten() const { return m_writer.bytesWritten(); }

private:
    WorkDirectory m_directory;
    framework::File m_source;
    framework::File m_target;
    // Writes to whichever file m_target holds.
    WorkFileWriter m_writer;
    std::vector<char> m_readBuffer;
};

} // namespace morvane::brevok
