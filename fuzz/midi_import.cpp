// A Standard MIDI File imported into a new score object as notes.
#include "support/score_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    morvane::fuzz::importIntoNewScore("input.mid", data, size,
                                      &morvane::palvero::CScore::importMidi);
    return 0;
}
