#pragma once

#include "automation/interfaces.h"
#include "automation/ref.h"
#include "automation/registry.h"

#include <string>
#include <string_view>

namespace morvane::automation {

// Creates an object by its programmatic identifier: the registry gives its
// class identifier and the library that serves it; the library is loaded
// into this process and its class factory makes the object. A class that a
// program serves instead (a LocalServer32 entry) is created in that
// program's process: see createLocalServerObject. When it fails and
// `failure` is given, `failure` says why in words for the user, naming the
// file at fault: the registry that could not be read, the library that could
// not be loaded, the server program, or the registry that the class was
// looked for in, each with what went wrong.
HResult createObject(std::string_view progId, Ref<Dispatch>& object,
                     const Registry& registry = Registry(), std::string* failure = nullptr);

// Runs a library's DllRegisterServer, loading it by module name for the call.
// Returns ModuleNotFound when the library or its entry point cannot be found.
HResult registerServerLibrary(std::string_view moduleName);

} // namespace morvane::automation
