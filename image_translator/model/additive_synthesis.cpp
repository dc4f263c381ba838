/*
 * Writes the three files Csound's additive synthesis reads for an image under one base name: the
 * .ads data, the .orc orchestra and the .sco score. It then describes the render that turns them
 * into base.wav and starts it. The data comes first because the orchestra needs the encoder's
 * milliseconds per column. The files are written in order, and writing stops at the first one that
 * cannot be created, with the result naming it.
 */
#include "additive_synthesis.h"

#include "ads_encoder.h"
#include "adsyn_texts.h"
#include "framework/file_exception.h"
#include "framework/file_save.h"
#include "framework/path_names.h"

#include <optional>

namespace morvane::glimvarn {

namespace {

constexpr std::chrono::milliseconds PauseBeforeRender{1000};

// Starts saving the file at path; false when it cannot be created.
bool startSave(std::optional<framework::FileSave>& save, const std::string& path)
{
    // If the FileSave constructor throws, the optional stays empty and the caller gets false.
    try {
        save.emplace(path);
        return true;
    } catch (const framework::FileException&) {
        return false;
    }
}

void saveText(framework::FileSave& save, std::string_view text)
{
    save.file().write(text.data(), text.size());
    save.commit();
}

} // namespace

std::string additiveBaseName(std::string_view outputPath)
{
    // No output path falls back to the default base name.
    if (outputPath.empty())
        return DefaultAdditiveBase;
    // An empty extension leaves the name up to and with its first dot.
    std::string base = framework::replaceExtensionAfterFirstDot(outputPath, "");
    // Removes the dot the extension replacement leaves at the end. For example, "out/piece.tar.gz"
    // becomes "out/piece." and then "out/piece".
    base.pop_back();
    return base;
}

const char* additiveFailureText(AdditiveFailure failure)
{
    switch (failure) {
    case AdditiveFailure::None:
        // No failure has no text.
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
    std::optional<framework::FileSave> data;
    if (!startSave(data, base + ".ads"))
        return AdditiveFailure::DataFile;
    AdsEncoder encoder(image);
    std::string record;
    // Reserved once from the width and reused for every record, since clear() keeps the capacity.
    record.reserve(8 * static_cast<std::size_t>(image.width()) + 8);
    while (!encoder.finished()) {
        record.clear();
        encoder.appendNextRecord(record);
        data->file().write(record.data(), record.size());
        // The callback is optional and gets the number of rows encoded so far after each record.
        if (partialWritten)
            partialWritten(encoder.rowsEncoded());
    }
    data->commit();

    std::optional<framework::FileSave> orchestra;
    if (!startSave(orchestra, base + ".orc"))
        return AdditiveFailure::OrchestraFile;
    // The orchestra is given the same per-column time that the data was encoded with.
    saveText(*orchestra, adsynOrchestraText(image.width(), encoder.millisecondsPerColumn(), base));

    std::optional<framework::FileSave> score;
    if (!startSave(score, base + ".sco"))
        return AdditiveFailure::ScoreFile;
    saveText(*score, adsynScoreText(duration));
    return AdditiveFailure::None;
}

framework::CsoundRender additiveRender(const std::string& base, const std::string& messageCaption)
{
    // Every path comes from the base name, so the render reads and writes the same files that
    // writeAdditiveSynthesis produced.
    return {.arguments = adsynCsoundCommand(base),
            .scoreFile = base + ".sco",
            .soundFile = base + ".wav",
            .messageCaption = messageCaption,
            .fixedLoudness = true};
}

void startAdditiveRender(const framework::CsoundRender& render, framework::RenderClaim claim,
                         const Pause& pause)
{
    // A caller may pass no pause, and then Csound starts at once.
    if (pause)
        pause(PauseBeforeRender);
    framework::startCsoundRender(render, std::move(claim));
}

} // namespace morvane::glimvarn
