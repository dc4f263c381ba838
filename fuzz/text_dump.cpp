// A text dump (".mvl") read back into a new score object.
#include "support/score_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    morvane::fuzz::importIntoNewScore("input.mvl", data, size,
                                      &morvane::palvero::CScore::importAllText);
    return 0;
}
