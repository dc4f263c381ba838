/*
 * Builds the three inputs of a test render of one instrument (the orchestra text, the score text
 * and the Csound command line), then writes the two texts to their fixed files and starts Csound.
 * renderInstrumentTest claims the render before anything else: only a claim that is granted lets
 * the files be written, and that claim is then handed to the started render.
 */
#include "window/instrument_test_render.h"

#include "application_title.h"
#include "framework/csound_render.h"
#include "framework/file_exception.h"
#include "framework/file_save.h"
#include "framework/number_text.h"
#include "framework/ui_services.h"
#include "model/csound_orchestra_text.h"
#include "score_messages.h"

namespace morvane::palvero {

namespace {

// Every line written ends in CR LF, on any platform.
constexpr std::string_view LineEnd = "\r\n";

} // namespace

std::string testOrchestraText(const ScoreData& score, std::string_view definition)
{
    std::string text = orchestraHeader(score.sr, score.ksmps, score.nchnls);
    text += "instr 1";
    text += LineEnd;
    text += definition;
    text += LineEnd;
    text += "endin";
    text += LineEnd;
    return text;
}

std::string testScoreText(const ScoreData& score)
{
    std::string text = score.functions;
    text += LineEnd;
    text += score.testScore;
    text += LineEnd;
    return text;
}

std::vector<std::string> testRenderArguments(const ScoreData& score)
{
    return {"CSOUND.EXE",
            "-WRHo",
            TestSoundFile,
            "-r",
            framework::formatInteger(score.sr),
            "-k",
            framework::formatInteger(controlRate(score.sr, score.ksmps)),
            TestOrchestraFile,
            TestScoreFile};
}

void renderInstrumentTest(const ScoreData& score, std::string_view definition)
{
    const framework::WaitCursor waitCursor;
    const framework::CsoundRender render{.arguments = testRenderArguments(score),
                                         .scoreFile = TestScoreFile,
                                         .soundFile = TestSoundFile,
                                         .messageCaption = ApplicationTitle};
    // A test render still running reads these texts: a refused render
    // leaves them alone.
    framework::RenderClaim claim = framework::claimRender(render);
    if (claim.refused())
        return;
    try {
        framework::saveWholeFile(TestOrchestraFile, testOrchestraText(score, definition));
        framework::saveWholeFile(TestScoreFile, testScoreText(score));
    } catch (const framework::FileException& failure) {
        // A failed write is reported and Csound is not started; a first file that was already
        // written stays as it is.
        reportFailure(failure);
        return;
    }
    // The claim is moved into startCsoundRender, so this function no longer holds it.
    framework::startCsoundRender(render, std::move(claim));
}

} // namespace morvane::palvero
