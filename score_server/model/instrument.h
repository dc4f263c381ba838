#pragma once

#include <cstdint>
#include <string>

namespace morvane::palvero {

// One named Csound instrument: the body of its "instr" block (lines ended by
// CR LF, without the "instr" and "endin" lines) and a MIDI program number.
struct CInstrument
{
    std::string name;
    std::string definition;
    std::int16_t midiProgram = 0;

    friend bool operator==(const CInstrument&, const CInstrument&) = default;
};

} // namespace morvane::palvero
