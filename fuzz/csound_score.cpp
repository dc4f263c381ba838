// A Csound score text (".sco") read into a new score object.
#include "support/score_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    morvane::fuzz::importIntoNewScore("input.sco", data, size,
                                      &morvane::palvero::CScore::importScore);
    return 0;
}
