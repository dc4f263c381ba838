#include "additive_synthesis.h"

#include "ads_encoder.h"
#include "adsyn_texts.h"
#include "framework/csound_render.h"
#include "framework/file.h"
#include "framework/file_exception.h"
#include "framework/path_names.h"

#include <optional>

namespace morvane::glimvarn {

namespace {

constexpr std::chrono::milliseconds PauseBeforeRender{1000};

std::optional<framework::File> createFile(const std::string& path)
{
    try {
        return framework::File::open(path, framework::OpenMode::CreateReadWrite);
    } catch (const framework::FileException&) {
        return std::nullopt;
    }
}

void writeText(framework::File& file, std::string_view text)
{
    file.write(text.data(), text.size());
    file.close();
}

} // namespace

std::string additiveBaseName(std::string_view outputPath)
{
    if (outputPath.empty())
        return DefaultAdditiveBase;
    // An empty extension leaves the name up to and with its first dot.
    std::string base = framework::replaceExtensionAfterFirstDot(outputPath, "");
    base.pop_back();
    return base;
}

const char* additiveFailureText(AdditiveFailure failure)
{
    switch (failure) {
    case AdditiveFailure::None:
        return "";
    case AdditiveFailure::DataFile:
        return "Could not create output file...";
    case AdditiveFailure::OrchestraFile:
        return "Could not create orchestra file...";
    case AdditiveFailure::ScoreFile:
        return "Could not create score file...";
    }
    return "";
}

AdditiveFailure writeAdditiveSynthesis(const ImagePixels& image, const std::string& base,
                                       double duration, const PartialWritten& partialWritten)
{
    std::optional<framework::File> data = createFile(base + ".ads");
    if (!data)
        return AdditiveFailure::DataFile;
    AdsEncoder encoder(image);
    std::string record;
    record.reserve(8 * static_cast<std::size_t>(image.width()) + 8);
    while (!encoder.finished()) {
        record.clear();
        encoder.appendNextRecord(record);
        data->write(record.data(), record.size());
        if (partialWritten)
            partialWritten(encoder.rowsEncoded());
    }
    data->close();

    std::optional<framework::File> orchestra = createFile(base + ".orc");
    if (!orchestra)
        return AdditiveFailure::OrchestraFile;
    writeText(*orchestra, adsynOrchestraText(image.width(), encoder.millisecondsPerColumn(), base));

    std::optional<framework::File> score = createFile(base + ".sco");
    if (!score)
        return AdditiveFailure::ScoreFile;
    writeText(*score, adsynScoreText(duration));
    return AdditiveFailure::None;
}

void startAdditiveRender(const std::string& base, const std::string& messageCaption,
                         const Pause& pause)
{
    if (pause)
        pause(PauseBeforeRender);
    framework::startCsoundRender({.arguments = adsynCsoundCommand(base),
                                  .scoreFile = base + ".sco",
                                  .soundFile = base + ".wav",
                                  .messageCaption = messageCaption});
}

} // namespace morvane::glimvarn
