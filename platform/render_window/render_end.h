// How a render ended, and the sentence that tells the user.
#pragma once

#include "csound_summary.h"

#include <cstdint>
#include <optional>
#include <string>

namespace morvane::render_window {

struct RenderEnd
{
    enum class Kind
    {
        Exited,     // code is the exit status
        Signalled,  // code is the signal that ended it
        NotStarted, // startError tells why
    };
    Kind kind = Kind::Exited;
    int code = 0;
    // Whether the user stopped the render.
    bool stopped = false;
    std::string startError;

    bool succeeded() const { return kind == Kind::Exited && code == 0 && !stopped; }
};

// "Csound is writing FILE." while the render runs (FILE the full path of the
// sound file; without one, "Csound is running.").
std::string runningText(const std::string& soundFile);

// Says plainly whether the render succeeded: with the size of the sound
// file when it did (when the file exists), and what Csound's summary tells
// of the sound (silence, samples out of range, with the advice to lower the
// loudness unless the program that renders sets it); with the exit status
// or the signal when it did not.
std::string endText(const RenderEnd& end, const std::string& soundFile,
                    std::optional<std::uint64_t> soundFileSize, const CsoundSummary& summary,
                    bool fixedLoudness);

} // namespace morvane::render_window
