// A Standard MIDI File through the MIDI file object as its clients use it:
// Read, the notes through the event iterator, and Write back.
#include "midi/midi_file.h"

#include "automation/ref.h"
#include "support/input_file.h"
#include "support/quiet_ui.h"

using namespace morvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::answerUiQuietly();
    const std::string path = fuzz::writeInputFile("input.mid", data, size);
    const auto file = automation::Ref<palvero::CMidiFile>::share(new palvero::CMidiFile);
    file->open(path);
    if (file->read() != 0)
        return 0;
    std::int32_t track = 0;
    std::int32_t event = 0;
    double instrument = 0.0, start = 0.0, length = 0.0, octave = 0.0, decibels = 0.0;
    while (file->eventIterator(track, event, instrument, start, length, octave, decibels) == 1) {
    }
    file->secondsPerTick();
    file->open(fuzz::inputDirectory() + "/output.mid");
    file->write();
    return 0;
}
