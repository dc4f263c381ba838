// morvane-register LIBRARY: registers an in-process automation server by
// loading it by module name (for example PALVERO.DLL) and calling its
// DllRegisterServer. Exits with 0 when the library registered its classes,
// 1 when it did not (the library cannot be found, or the registry cannot be
// written) or when its report cannot be written, 2 for a wrong command line.

#include "automation/dispatch_driver.h"
#include "automation/object_creation.h"
#include "automation/server_registration.h"
#include "framework/standard_output.h"

#include <cstdio>
#include <iostream>
#include <optional>
#include <string_view>

namespace {

constexpr int NotRegistered = 1;
constexpr int Usage = 2;
constexpr std::string_view Program = "morvane-register";

constexpr const char* UsageText =
    "usage: morvane-register LIBRARY\n"
    "Registers the automation classes of a server library, for example\n"
    "PALVERO.DLL. Exit status: 0 registered, 1 not registered, 2 usage.\n";

int registerLibrary(const char* library)
{
    using namespace morvane::automation;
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
    std::cout << "morvane-register: " << library << " registered.\n";
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs(UsageText, stderr);
        return Usage;
    }
    morvane::framework::CheckedStandardOutput output(Program);
    const std::string_view argument = argv[1];
    int status = 0;
    if (argument == "--help" || argument == "-h") {
        std::cout << UsageText;
    } else {
        status = registerLibrary(argv[1]);
    }
    if (!output.finish()) {
        return NotRegistered;
    }
    return status;
}
