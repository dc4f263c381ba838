#include "window/instrument_test_render.h"

#include "application_title.h"
#include "framework/csound_render.h"
#include "framework/file.h"
#include "framework/file_exception.h"
#include "framework/number_text.h"
#include "framework/ui_services.h"
#include "model/csound_orchestra_text.h"
#include "score_messages.h"

namespace morvane::palvero {

namespace {

constexpr std::string_view LineEnd = "\r\n";

void writeWholeFile(const char* path, std::string_view bytes)
{
    framework::File file = framework::File::open(path, framework::OpenMode::CreateReadWrite);
    file.write(bytes.data(), bytes.size());
    file.close();
}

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
    try {
        writeWholeFile(TestOrchestraFile, testOrchestraText(score, definition));
        writeWholeFile(TestScoreFile, testScoreText(score));
    } catch (const framework::FileException& failure) {
        reportFailure(failure);
        return;
    }
    framework::startCsoundRender({.arguments = testRenderArguments(score),
                                  .scoreFile = TestScoreFile,
                                  .soundFile = TestSoundFile,
                                  .messageCaption = ApplicationTitle});
}

} // namespace morvane::palvero
