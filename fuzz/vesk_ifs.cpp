// A Fractint IFS file (".ifs") imported by the Vesk model.
#include "ifs_composer/model/class_vesk.h"
#include "support/input_file.h"
#include "support/quiet_ui.h"

using namespace morvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::answerUiQuietly();
    const std::string path = fuzz::writeInputFile("input.ifs", data, size);
    // One model for the whole run: making one fills its default grid of a
    // million cells, which would take most of each run. The import replaces
    // only the maps, which start the same for each input.
    static vesk::ClassVesk model([] { return std::uint64_t{1}; });
    model.classInitialize();
    model.fileImport(path);
    return 0;
}
