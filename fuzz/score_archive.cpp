// A score archive (".osc") imported into a new score object.
#include "support/score_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    morvane::fuzz::importIntoNewScore("input.osc", data, size,
                                      &morvane::palvero::CScore::importFile);
    return 0;
}
