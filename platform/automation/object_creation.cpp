#include "automation/object_creation.h"

#include "automation/library_loader.h"
#include "automation/remote_dispatch.h"

#include <map>
#include <memory>
#include <mutex>

namespace morvane::automation {

namespace {

// Libraries that serve objects in this process stay loaded for its life.
LoadedLibrary* serverLibrary(const std::string& path)
{
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<LoadedLibrary>> libraries;
    std::lock_guard lock(mutex);
    auto& library = libraries[path];
    if (!library)
        library = LoadedLibrary::load(path);
    return library.get();
}

} // namespace

HResult createObject(std::string_view progId, Ref<Dispatch>& object, const Registry& registry)
{
    object.reset();
    Registry::Entries entries;
    try {
        entries = registry.load();
    } catch (...) {
        return hresult::InvalidClassString;
    }
    auto clsidText = entries.find(std::string(progId) + "\\CLSID");
    if (clsidText == entries.end())
        return hresult::InvalidClassString;
    const auto clsid = Guid::parse(clsidText->second);
    if (!clsid)
        return hresult::InvalidClassString;
    auto server = entries.find("CLSID\\" + clsid->toString() + "\\InProcServer32");
    if (server == entries.end() || server->second.empty()) {
        // A class that a server program serves from its own process.
        auto program = entries.find("CLSID\\" + clsid->toString() + "\\LocalServer32");
        if (program != entries.end() && !program->second.empty())
            return createLocalServerObject(*clsid, program->second, object);
        return hresult::ClassNotRegistered;
    }

    LoadedLibrary* library = serverLibrary(server->second);
    if (!library)
        return hresult::ModuleNotFound;
    auto getClassObject = library->function<GetClassObjectFunction>("DllGetClassObject");
    if (!getClassObject)
        return hresult::ModuleNotFound;
    Ref<ClassFactory> factory;
    if (HResult result = getClassObject(*clsid, IID_ClassFactory, factory.put());
        !succeeded(result))
        return result;
    return factory->createInstance(IID_Dispatch, object.put());
}

HResult registerServerLibrary(std::string_view moduleName)
{
    auto library = LoadedLibrary::load(moduleName);
    if (!library)
        return hresult::ModuleNotFound;
    auto registerServer = library->function<RegisterServerFunction>("DllRegisterServer");
    if (!registerServer)
        return hresult::ModuleNotFound;
    return registerServer();
}

} // namespace morvane::automation
