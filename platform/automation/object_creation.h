#pragma once

#include "automation/interfaces.h"
#include "automation/ref.h"
#include "automation/registry.h"

#include <string_view>

namespace morvane::automation {

// Creates an object by its programmatic identifier: the registry gives its
// class identifier and the library that serves it; the library is loaded
// into this process and its class factory makes the object. A class that a
// program serves instead (a LocalServer32 entry) is created in that
// program's process: see createLocalServerObject.
HResult createObject(std::string_view progId, Ref<Dispatch>& object,
                     const Registry& registry = Registry());

// Runs a library's DllRegisterServer, loading it by module name for the call.
// Returns ModuleNotFound when the library or its entry point cannot be found.
HResult registerServerLibrary(std::string_view moduleName);

} // namespace morvane::automation
