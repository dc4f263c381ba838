/*
 * Turns how a render ended into the sentence shown to the user. endText takes the first case that
 * fits, in this order: not started, stopped by the user, failed, succeeded. Only a success reads
 * the Csound summary and the sound file's size. causeText and soundFault supply the sentence
 * endings.
 */
#include "render_end.h"

#include "framework/number_text.h"

#include <cstring>

namespace morvane::render_window {

namespace {

std::string signalText(int signal)
{
    std::string text = "signal " + framework::formatInteger(signal);
    // sigabbrev_np gives the name without its "SIG" prefix, or null for an unknown number, so
    // signal 15 reads "signal 15 (SIGTERM)".
    if (const char* name = ::sigabbrev_np(signal))
        text += std::string(" (SIG") + name + ")";
    return text;
}

// What ended the program, as the end of a sentence.
std::string causeText(const RenderEnd& end)
{
    // For a signalled end, code holds the signal number; otherwise it holds the exit status.
    if (end.kind == RenderEnd::Kind::Signalled)
        return "was ended by " + signalText(end.code) + ".";
    return "ended with exit status " + framework::formatInteger(end.code) + ".";
}

// The end of the first sentence of a render that succeeded: what the
// summary says is wrong with the sound, or only the full stop.
std::string soundFault(const CsoundSummary& summary, bool fixedLoudness)
{
    // Silence is checked before clipping, so a silent file never mentions samples out of range.
    if (summary.silent())
        return ", but the sound file is silent: Csound's overall amplitude is 0 in every channel.";
    if (const std::uint64_t samples = summary.samplesOutOfRange(); samples > 0) {
        // One sample takes the singular ("1 sample was"). With fixedLoudness the advice is left
        // out, since there is no loudness to lower.
        return ", but " + framework::formatInteger(static_cast<long long>(samples)) +
               (samples == 1 ? " sample was" : " samples were") + " out of range (clipped)" +
               (fixedLoudness ? "." : ": lower the loudness.");
    }
    return ".";
}

} // namespace

std::string runningText(const std::string& soundFile)
{
    return soundFile.empty() ? "Csound is running." : "Csound is writing " + soundFile + ".";
}

std::string endText(const RenderEnd& end, const std::string& soundFile,
                    std::optional<std::uint64_t> soundFileSize, const CsoundSummary& summary,
                    bool fixedLoudness)
{
    if (end.kind == RenderEnd::Kind::NotStarted)
        return "Csound could not be started: " + end.startError + ".";
    // Stopping is checked before failure, so a stopped render that exited with 0 reads "Stopped.
    // Csound ended with exit status 0." and its summary is not mentioned.
    if (end.stopped)
        return "Stopped. Csound " + causeText(end);
    // succeeded() needs an exit with status 0, so any signalled end counts as a failure.
    if (!end.succeeded())
        return "The render failed: Csound " + causeText(end);
    std::string text = "The render succeeded" + soundFault(summary, fixedLoudness);
    // The size sentence needs both a path and a size; a missing or non-regular file gives no size.
    if (!soundFile.empty() && soundFileSize) {
        text += " " + soundFile + " holds " +
                framework::formatInteger(static_cast<long long>(*soundFileSize)) + " bytes.";
    }
    return text;
}

} // namespace morvane::render_window
