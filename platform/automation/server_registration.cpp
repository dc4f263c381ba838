#include "automation/server_registration.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>

namespace morvane::automation {

void registerInProcessClass(const Registry& registry, const std::string& progId, const Guid& clsid,
                            const std::string& libraryPath)
{
    const std::string classKey = "CLSID\\" + clsid.toString();
    registry.update([&](Registry::Entries& entries) {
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
    registry.update([&](Registry::Entries& entries) {
        entries.try_emplace(progId, progId);
        entries.try_emplace(classKey, progId);
        entries[progId + "\\CLSID"] = clsid.toString();
        entries[classKey + "\\ProgID"] = progId;
        entries[classKey + "\\LocalServer32"] = programPath;
    });
}

std::string libraryPathOf(const void* address)
{
    Dl_info info{};
    if (::dladdr(address, &info) == 0 || !info.dli_fname)
        return {};
    char resolved[PATH_MAX];
    if (::realpath(info.dli_fname, resolved))
        return resolved;
    return info.dli_fname;
}

} // namespace morvane::automation
