#pragma once

#include "automation/guid.h"
#include "automation/registry.h"
#include "framework/file_exception.h"

#include <optional>
#include <string>

namespace morvane::automation {

// Writes the registry entries that let clients create a class of an
// in-process server library by its programmatic identifier:
//   P                         = P   (only when the key is new)
//   CLSID\C                   = P   (only when the key is new)
//   P\CLSID                   = C
//   CLSID\C\ProgID            = P
//   CLSID\C\InProcServer32    = the library's path
// Throws framework::FileException when the registry cannot be written.
void registerInProcessClass(const Registry& registry, const std::string& progId, const Guid& clsid,
                            const std::string& libraryPath);

// Writes the registry entries that let clients create a class that a
// server program serves from its own process:
//   P                         = P   (only when the key is new)
//   CLSID\C                   = P   (only when the key is new)
//   P\CLSID                   = C
//   CLSID\C\ProgID            = P
//   CLSID\C\LocalServer32     = the program's path
// Throws framework::FileException when the registry cannot be written.
void registerLocalServerClass(const Registry& registry, const std::string& progId,
                              const Guid& clsid, const std::string& programPath);

// The failure of the last registration in this process that could not write
// the registry, taken away: a server library's registration entry point
// reports nothing to its caller, so a tool that registers it asks here.
std::optional<framework::FileException> takeRegistrationFailure();

// The full path of the shared object that holds `address`.
std::string libraryPathOf(const void* address);

} // namespace morvane::automation
