// The client side of local servers: objects that live in a server program
// and are called over its socket as if they were in this process.
#pragma once

#include "automation/guid.h"
#include "automation/interfaces.h"
#include "automation/ref.h"

#include <string>

namespace morvane::automation {

// Creates an object of a class that the program at programPath serves.
// Connects to the class's running server, or starts the program, from an
// argument vector with the switch "-Embedding", when none runs; the program
// inherits this process's environment and current directory. The object's
// calls carry by-reference arguments back into the caller's variables. Its
// server learns this process's current directory, so relative paths mean the
// same to both. Fails with ServerExecutionFailed when no server can be
// reached, and with the server's answer when it cannot create the object.
HResult createLocalServerObject(const Guid& clsid, const std::string& programPath,
                                Ref<Dispatch>& object);

} // namespace morvane::automation
