// A Vesk parameter file (".vsk") opened by the model.
#include "ifs_composer/model/class_vesk.h"
#include "support/input_file.h"
#include "support/quiet_ui.h"

using namespace morvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::answerUiQuietly();
    const std::string path = fuzz::writeInputFile("input.vsk", data, size);
    // One model for the whole run: making one fills its default grid of a
    // million cells, which would take most of each run. Each input starts
    // from the same state.
    static vesk::ClassVesk model([] { return std::uint64_t{1}; });
    model.classInitialize();
    model.sound().setStepCounts(1, 1);
    model.fileOpen(path);
    return 0;
}
