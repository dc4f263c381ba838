// The file dialog filters of the score window's commands.
#pragma once

namespace morvane::palvero::filters {

// Each filter lists description and pattern pairs, with every field separated by '|' and the list
// closed by '||'; All files always comes last.
inline constexpr const char* Score = "Morvane score (*.osc)|*.osc|All files (*.*)|*.*||";
inline constexpr const char* Import =
    "Morvane score (*.osc)|*.osc|Csound score (*.sco)|*.sco|Csound orchestra (*.orc)|*.orc|"
    "Midifile (*.mid)|*.mid|Soundfile (*.wav)|*.wav|All files (*.*)|*.*||";
// Save as adds Data, between Midifile and Soundfile, to the types that Import offers.
inline constexpr const char* SaveAs =
    "Morvane score (*.osc)|*.osc|Csound score (*.sco)|*.sco|Csound orchestra (*.orc)|*.orc|"
    "Midifile (*.mid)|*.mid|Data (*.dat)|*.dat|Soundfile (*.wav)|*.wav|All files (*.*)|*.*||";
// Export offers the same types as Save as, but lists Data ahead of Midifile.
inline constexpr const char* Export =
    "Morvane score (*.osc)|*.osc|Csound score (*.sco)|*.sco|Csound orchestra (*.orc)|*.orc|"
    "Data (*.dat)|*.dat|Midifile (*.mid)|*.mid|Soundfile (*.wav)|*.wav|All files (*.*)|*.*||";
inline constexpr const char* CsoundScore = "Csound score (*.sco)|*.sco|All files (*.*)|*.*||";
inline constexpr const char* CsoundOrchestra =
    "Csound orchestra (*.orc)|*.orc|All files (*.*)|*.*||";
inline constexpr const char* Midi = "Midifile (*.mid)|*.mid|All files (*.*)|*.*||";

} // namespace morvane::palvero::filters
