#pragma once

#include "automation/guid.h"
#include "automation/registry.h"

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

// The full path of the shared object that holds `address`.
std::string libraryPathOf(const void* address);

} // namespace morvane::automation
