// morvane-register LIBRARY: registers an in-process automation server by
// loading it by module name (for example PALVERO.DLL) and calling its
// DllRegisterServer. Exits with 0 when the library registered its classes,
// 1 when it did not (the library cannot be found, or the registry cannot be
// written), 2 for a wrong command line.

#include "automation/dispatch_driver.h"
#include "automation/object_creation.h"
#include "automation/server_registration.h"

#include <cstdio>
#include <optional>

namespace {

constexpr int NotRegistered = 1;
constexpr int Usage = 2;

} // namespace

int main(int argc, char** argv)
{
    using namespace morvane::automation;
    if (argc != 2) {
        std::fprintf(stderr,
                     "usage: morvane-register LIBRARY\n"
                     "Registers the automation classes of a server library, for example\n"
                     "PALVERO.DLL. Exit status: 0 registered, 1 not registered, 2 usage.\n");
        return Usage;
    }
    const char* library = argv[1];
    takeRegistrationFailure();
    const HResult result = registerServerLibrary(library);
    if (!succeeded(result)) {
        std::fprintf(stderr, "morvane-register: %s: %s\n", library, describeResult(result).c_str());
        return NotRegistered;
    }
    // The library's entry point reports success whatever its registry writes gave.
    if (const std::optional<morvane::framework::FileException> failure =
            takeRegistrationFailure()) {
        std::fprintf(stderr, "morvane-register: %s was not registered: %s\n", library,
                     failure->message().c_str());
        return NotRegistered;
    }
    std::fprintf(stderr, "morvane-register: %s registered.\n", library);
    return 0;
}
