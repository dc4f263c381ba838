/*
 * Implements the Csound members: it derives the score and orchestra file names from the score's
 * file name, builds the command line, reads and writes the score, orchestra, arrangement and
 * function texts, and starts a render. Every reader and writer runs through runFileMember, which
 * turns a FileException into the result of reportFailure and lets other exceptions pass.
 * outputSoundfileMix claims the render first, writes the score text and then the arrangement under
 * the orchestra name, and starts the render only if both writes gave 0.
 */
#include "application_title.h"
#include "framework/csound_render.h"
#include "framework/file_exception.h"
#include "framework/process_start.h"
#include "framework/ui_services.h"
#include "model/csound_command.h"
#include "model/csound_orchestra_text.h"
#include "model/csound_score_text.h"
#include "model/text_files.h"
#include "score.h"
#include "score_messages.h"

// The Csound members: the score and orchestra texts, their names, the
// command line and rendering.

namespace morvane::palvero {

namespace {

using framework::FileException;

// Runs a reader or writer under the wait cursor; a file failure is reported.
// A reader that fails adds nothing to the score.
std::int32_t runFileMember(const auto& work)
{
    try {
        // Scoped inside the try, so the wait cursor is gone before a failure is reported.
        framework::WaitCursor wait;
        work();
    } catch (const FileException& failure) {
        return reportFailure(failure);
    }
    return 0;
}

std::int32_t readScoreStatements(ScoreData& score, const std::string& path, ScoreStatements which)
{
    // which chooses whether notes and functions or only functions are read.
    return runFileMember([&] { readScoreFile(path, which, score); });
}

} // namespace

std::string CScore::csoundCommand()
{
    return csoundCommandText(m_data, orchestraFilename(), scoreFilename());
}

std::string CScore::scoreFilename()
{
    return csoundScoreFilename(m_data.filename);
}

std::string CScore::orchestraFilename()
{
    return csoundOrchestraFilename(m_data.filename);
}

std::int32_t CScore::outputSoundfileMix()
{
    const std::string orchestraFile = orchestraFilename();
    const std::string scoreFile = scoreFilename();
    const framework::CsoundRender render{.arguments =
                                             csoundArguments(m_data, orchestraFile, scoreFile),
                                         .scoreFile = scoreFile,
                                         .soundFile = m_data.outputSoundFilename,
                                         .messageCaption = ApplicationTitle};
    // A render still running on the sound file reads these texts: a refused
    // render leaves them alone.
    framework::RenderClaim claim = framework::claimRender(render);
    // A refused claim returns before either text is written.
    if (claim.refused())
        return framework::StartBadFormat;
    // A nonzero result from either write ends the call before the render starts.
    if (const std::int32_t result = exportScore(scoreFile); result != 0)
        return result;
    // The arrangement text is what is written to the orchestra file.
    if (const std::int32_t result = exportArrangement(orchestraFile); result != 0)
        return result;
    return framework::startCsoundRender(render, std::move(claim)).result;
}

std::int32_t CScore::importScore(std::string path)
{
    return readScoreStatements(m_data, path, ScoreStatements::NotesAndFunctions);
}

std::int32_t CScore::importFunctions(std::string path)
{
    return readScoreStatements(m_data, path, ScoreStatements::FunctionsOnly);
}

std::int32_t CScore::importOrchestra(std::string path)
{
    // The reader collects instruments while the file is read; they join the score only after
    // readOrchestraFile returns.
    OrchestraTextReader reader;
    return runFileMember([&] {
        readOrchestraFile(path, reader);
        addToScore(m_data, std::move(reader.instruments()));
    });
}

std::int32_t CScore::exportOrchestra(std::string path)
{
    return runFileMember([&] { framework::saveWholeFile(path, orchestraText(m_data)); });
}

std::int32_t CScore::exportScore(std::string path)
{
    return runFileMember([&] { writeScoreFile(path, m_data); });
}

std::int32_t CScore::exportArrangement(std::string path)
{
    return runFileMember([&] { framework::saveWholeFile(path, arrangementText(m_data)); });
}

std::int32_t CScore::exportFunctions(std::string path)
{
    return runFileMember([&] { framework::saveWholeFile(path, functionsText(m_data)); });
}

} // namespace morvane::palvero
