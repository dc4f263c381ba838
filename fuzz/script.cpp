// A script parsed and run by the script host's interpreter, with no objects
// to create: CreateObject fails as for a class that is not registered.
#include "automation/result_codes.h"
#include "automation/script_host/interpreter.h"

#include <ostream>
#include <sstream>

using namespace morvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::istringstream script(std::string(reinterpret_cast<const char*>(data), size));
    std::ostream discarded(nullptr);
    script::Interpreter interpreter(
        discarded, discarded,
        [](std::string_view, automation::Ref<automation::Dispatch>&, std::string&) {
            return automation::hresult::ClassNotRegistered;
        });
    interpreter.run(script);
    return 0;
}
