// A score archive read from an offset inside another file, as Brevok's
// documents hold one. The first two bytes give the offset (little-endian);
// the rest is the file.
#include "automation/ref.h"
#include "score.h"
#include "support/input_file.h"
#include "support/quiet_ui.h"

#include <new>

using namespace morvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    fuzz::answerUiQuietly();
    std::int32_t start = data[0] | data[1] << 8;
    std::int32_t end = 0;
    const std::string path = fuzz::writeInputFile("document.bvk", data + 2, size - 2);
    const auto score = automation::Ref<palvero::CScore>::share(new palvero::CScore);
    try {
        score->loadFromInsideFile(path, start, end);
    } catch (const std::bad_alloc&) {
        // A count that the memory guard refuses: the caller is told "Insufficient memory".
    }
    return 0;
}
