// A Standard MIDI File imported into a new score object as notes.
#include "automation/ref.h"
#include "score.h"
#include "support/input_file.h"
#include "support/quiet_ui.h"

using namespace morvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::answerUiQuietly();
    const std::string path = fuzz::writeInputFile("input.mid", data, size);
    const auto score = automation::Ref<palvero::CScore>::share(new palvero::CScore);
    score->importMidi(path);
    return 0;
}
