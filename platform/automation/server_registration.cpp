/*
 * Writes the registry entries that make a class creatable, using one Registry::update per
 * registration. The last failure to write is stored in process-wide state, guarded by a mutex, so
 * a tool can collect it after calling a library's registration entry point. Also finds the path of
 * the shared object that holds a given address.
 */
#include "automation/server_registration.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <mutex>
#include <utility>

namespace morvane::automation {

namespace {

std::mutex registrationFailureMutex;
std::optional<framework::FileException> registrationFailure;

// Stores the failure and then rethrows it, so the caller still sees the exception.
// takeRegistrationFailure can report it later, and a newer failure replaces an older one.
void updateRememberingFailure(const Registry& registry,
                              const std::function<void(Registry::Entries&)>& change)
{
    try {
        registry.update(change);
    } catch (const framework::FileException& failure) {
        const std::lock_guard lock(registrationFailureMutex);
        registrationFailure = failure;
        throw;
    }
}

} // namespace

void registerInProcessClass(const Registry& registry, const std::string& progId, const Guid& clsid,
                            const std::string& libraryPath)
{
    const std::string classKey = "CLSID\\" + clsid.toString();
    updateRememberingFailure(registry, [&](Registry::Entries& entries) {
        // try_emplace keeps the default value of a key that already exists, while the assignments
        // below always overwrite. Registering again therefore updates the identifier mapping and
        // the server path but keeps existing default values.
        entries.try_emplace(progId, progId);
        entries.try_emplace(classKey, progId);
        entries[progId + "\\CLSID"] = clsid.toString();
        entries[classKey + "\\ProgID"] = progId;
        entries[classKey + "\\InProcServer32"] = libraryPath;
    });
}

void registerLocalServerClass(const Registry& registry, const std::string& progId,
                              const Guid& clsid, const std::string& programPath)
{
    const std::string classKey = "CLSID\\" + clsid.toString();
    updateRememberingFailure(registry, [&](Registry::Entries& entries) {
        entries.try_emplace(progId, progId);
        entries.try_emplace(classKey, progId);
        entries[progId + "\\CLSID"] = clsid.toString();
        entries[classKey + "\\ProgID"] = progId;
        entries[classKey + "\\LocalServer32"] = programPath;
    });
}

std::optional<framework::FileException> takeRegistrationFailure()
{
    const std::lock_guard lock(registrationFailureMutex);
    // exchange returns the stored failure and empties the slot, so a second call returns nothing
    // until another failure occurs.
    return std::exchange(registrationFailure, std::nullopt);
}

std::string libraryPathOf(const void* address)
{
    Dl_info info{};
    // dladdr returns 0 when the address lies in no loaded object. That case and a missing file
    // name both give an empty string.
    if (::dladdr(address, &info) == 0 || !info.dli_fname)
        return {};
    char resolved[PATH_MAX];
    // realpath resolves symbolic links and relative parts. When it fails, the loader's name is
    // returned as it was given.
    if (::realpath(info.dli_fname, resolved))
        return resolved;
    return info.dli_fname;
}

} // namespace morvane::automation
