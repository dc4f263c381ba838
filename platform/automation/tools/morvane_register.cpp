// morvane-register LIBRARY: registers an in-process automation server by
// loading it by module name (for example PALVERO.DLL) and calling its
// DllRegisterServer.

#include "automation/dispatch_driver.h"
#include "automation/object_creation.h"

#include <cstdio>

int main(int argc, char** argv)
{
    using namespace morvane::automation;
    if (argc != 2) {
        std::fprintf(stderr, "usage: morvane-register LIBRARY\n");
        return 1;
    }
    const HResult result = registerServerLibrary(argv[1]);
    if (!succeeded(result)) {
        std::fprintf(stderr, "morvane-register: %s: %s\n", argv[1], describeResult(result).c_str());
        return 1;
    }
    std::fprintf(stderr, "morvane-register: %s registered.\n", argv[1]);
    return 0;
}
