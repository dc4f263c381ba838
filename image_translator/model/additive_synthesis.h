// The additive-synthesis path: a bitmap written as ".ads" data with an
// orchestra and a score that play it, rendered by Csound.
#pragma once

#include "framework/csound_render.h"
#include "image_pixels.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace morvane::glimvarn {

inline constexpr const char* DefaultAdditiveBase = "Glimvarn";

// The files' common name: the output path cut at the first dot of its last
// component ("dir.v2/song.ads" gives "dir.v2/song"); an empty path gives
// "Glimvarn".
std::string additiveBaseName(std::string_view outputPath);

enum class AdditiveFailure
{
    None,
    DataFile,
    OrchestraFile,
    ScoreFile,
};

// The message for a file that could not be created.
const char* additiveFailureText(AdditiveFailure failure);

// Called after each partial (image row) is written.
using PartialWritten = std::function<void(std::int32_t partialsWritten)>;

// Writes base + ".ads", then base + ".orc" and base + ".sco". A file that
// cannot be created ends the work there, keeping what was written before;
// a failure while writing throws framework::FileException.
AdditiveFailure writeAdditiveSynthesis(const ImagePixels& image, const std::string& base,
                                       double duration, const PartialWritten& partialWritten);

// Waits for the pause to pass.
using Pause = std::function<void(std::chrono::milliseconds)>;

// The render of the three files that writes base + ".wav"; a refused render
// is told in a message box titled messageCaption.
framework::CsoundRender additiveRender(const std::string& base, const std::string& messageCaption);

// After a pause of one second, starts Csound on the three files without
// waiting for it; the start's result is not looked at. The claim on the
// render's sound file was taken before the files were written.
void startAdditiveRender(const framework::CsoundRender& render, framework::RenderClaim claim,
                         const Pause& pause);

} // namespace morvane::glimvarn
