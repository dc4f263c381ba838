#include "brevokic.h"
#include "file_failure_report.h"
#include "framework/file_exception.h"
#include "generation_files.h"

namespace morvane::brevok {

using framework::FileException;

namespace {

// Counts the notes of one run for as long as the run lasts.
class RunNoteCount
{
public:
    explicit RunNoteCount(std::optional<std::uint64_t>& count) : m_count(count) { m_count = 0; }
    ~RunNoteCount() { m_count.reset(); }

    RunNoteCount(const RunNoteCount&) = delete;
    RunNoteCount& operator=(const RunNoteCount&) = delete;

private:
    std::optional<std::uint64_t>& m_count;
};

} // namespace

std::int32_t CBrevokic::iterate()
{
    std::optional<GenerationFiles> files;
    try {
        files.emplace(m_limits);
    } catch (const FileException& failure) {
        return reportFileFailure(failure);
    }
    RunCheckpoint checkpoint(m_eventPump);
    files->writeAxiom(m_lsystem.axiom);
    // A run that is abandoned or stopped leaves between two words or two
    // generations; its files close and go, and its directory is given up on
    // the way out.
    for (std::int32_t pass = 0; pass < m_lsystem.iterationCount; ++pass) {
        checkpoint.pass();
        files->finishGeneration();
        try {
            if (const int error = files->startPass())
                return error;
        } catch (const FileException& failure) {
            return reportFileFailure(failure);
        }
        files->rewritePass(m_lsystem, checkpoint);
    }
    files->finishGeneration();
    // With no pass there is no "Source.tmp", and its absence is what the
    // removal is for: only a file that stays behind counts as a failure.
    const std::int32_t result = files->removeSource();

    m_score.setNoteCount(0);
    m_turtle.reset();
    WordReader lastGeneration = files->readLastGeneration();
    {
        const RunNoteCount counting(m_notesThisRun);
        std::string_view word;
        while (lastGeneration.next(word)) {
            checkpoint.pass();
            interpretWord(word);
        }
    }
    if (m_lsystem.autoRescale)
        m_score.scaleActualToTarget();
    files->keepLastGeneration();
    return result;
}

} // namespace morvane::brevok
