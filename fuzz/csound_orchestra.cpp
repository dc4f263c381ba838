// A Csound orchestra text (".orc") read into a new score object.
#include "support/score_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    morvane::fuzz::importIntoNewScore("input.orc", data, size,
                                      &morvane::palvero::CScore::importOrchestra);
    return 0;
}
