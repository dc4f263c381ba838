// A registry file as the automation services read it.
#include "automation/registry.h"

#include "support/input_file.h"

#include <cstdlib>

using namespace morvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz::writeInputFile("registry", data, size);
    const automation::Registry registry(path);
    const automation::Registry::Entries entries = registry.load();
    // Keys compare without regard to case: a lookup finds what loading kept.
    if (!entries.empty() && registry.value(entries.begin()->first) != entries.begin()->second)
        std::abort();
    return 0;
}
