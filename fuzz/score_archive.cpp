// A score archive (".osc") imported into a new score object.
#include "automation/ref.h"
#include "score.h"
#include "support/input_file.h"
#include "support/quiet_ui.h"

#include <new>

using namespace morvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::answerUiQuietly();
    const std::string path = fuzz::writeInputFile("input.osc", data, size);
    const auto score = automation::Ref<palvero::CScore>::share(new palvero::CScore);
    try {
        score->importFile(path);
    } catch (const std::bad_alloc&) {
        // A count that the memory guard refuses: the caller is told "Insufficient memory".
    }
    return 0;
}
