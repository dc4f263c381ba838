// What Csound's own summary at the end of a performance says about the
// sound file: the overall peak amplitude and the samples out of range of
// each channel, read from its lines
//   end of score.      overall amps:  50000.0  25000.0
//      overall samples out of range:    24040        0
// (with the terminal's codes already taken out).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace morvane::render_window {

class CsoundSummary
{
public:
    // Takes one line of Csound's output; lines other than the summary's
    // are passed over.
    void takeLine(std::string_view line);

    // Whether the summary's amplitudes were read and are 0 in every channel.
    bool silent() const;
    // The samples out of range in all channels together; 0 before the summary.
    std::uint64_t samplesOutOfRange() const;

private:
    std::vector<bool> m_channelsSilent;
    std::vector<std::uint64_t> m_outOfRange;
};

} // namespace morvane::render_window
