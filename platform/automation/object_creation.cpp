/*
 * Turns a programmatic identifier into a live dispatch object by reading the registry file once
 * and following its keys. The progId's CLSID entry gives a class identifier, and that class's
 * InProcServer32 entry, when present and not empty, names a library whose DllGetClassObject
 * supplies a class factory. Otherwise its LocalServer32 entry names a program, and the work passes
 * to createLocalServerObject. Every failure path returns an HResult and, through `failing`, may
 * also fill in the caller's `failure` text.
 */
#include "automation/object_creation.h"

#include "automation/dispatch_driver.h"
#include "automation/library_loader.h"
#include "automation/remote_dispatch.h"
#include "framework/file_exception.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace morvane::automation {

namespace {

// Libraries that serve objects in this process stay loaded for its life.
LoadedLibrary* serverLibrary(const std::string& path, std::string* failure)
{
    // The mutex is held through the load, so two threads asking for the same path load it only
    // once.
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<LoadedLibrary>> libraries;
    std::lock_guard lock(mutex);
    // A failed load leaves an empty entry under the path, so a later call for that path tries the
    // load again; `failure` is passed on to the loader to describe the failure.
    auto& library = libraries[path];
    if (!library)
        library = LoadedLibrary::load(path, failure);
    return library.get();
}

// Gives `result`, and says in `failure`, when asked for, why.
HResult failing(HResult result, std::string* failure, const std::string& why)
{
    if (failure)
        *failure = why;
    return result;
}

// Builds the user-facing text that names the registry file and describes the result code.
std::string fromTheRegistry(const Registry& registry, HResult result)
{
    return "Creating it from the registry " + registry.path() +
           " failed: " + describeResult(result);
}

HResult createInProcess(const Guid& clsid, const std::string& libraryPath, Ref<Dispatch>& object,
                        const Registry& registry, std::string* failure)
{
    // When the library cannot be loaded, `failure` holds whatever the loader put there rather than
    // a registry message.
    LoadedLibrary* library = serverLibrary(libraryPath, failure);
    if (!library)
        return hresult::ModuleNotFound;
    auto getClassObject = library->function<GetClassObjectFunction>("DllGetClassObject");
    if (!getClassObject)
        return failing(hresult::ModuleNotFound, failure,
                       fromTheRegistry(registry, hresult::ModuleNotFound));
    Ref<ClassFactory> factory;
    // The factory is asked for only when the class object was obtained, and the first failing
    // result is the one reported.
    HResult result = getClassObject(clsid, IID_ClassFactory, factory.put());
    if (succeeded(result))
        result = factory->createInstance(IID_Dispatch, object.put());
    if (!succeeded(result))
        return failing(result, failure, fromTheRegistry(registry, result));
    return result;
}

} // namespace

HResult createObject(std::string_view progId, Ref<Dispatch>& object, const Registry& registry,
                     std::string* failure)
{
    // The object starts empty, so every early return leaves the caller holding nothing.
    object.reset();
    Registry::Entries entries;
    try {
        // A file error yields its own message, while any other exception, such as from parsing, is
        // reported as a registry failure.
        entries = registry.load();
    } catch (const framework::FileException& refused) {
        return failing(hresult::InvalidClassString, failure,
                       "The registry could not be read: " + refused.message());
    } catch (...) {
        return failing(hresult::InvalidClassString, failure,
                       fromTheRegistry(registry, hresult::InvalidClassString));
    }
    // Entries compare without regard to case, so the progId matches its key in any spelling of
    // case.
    const auto clsidText = entries.find(std::string(progId) + "\\CLSID");
    const auto clsid = clsidText == entries.end() ? std::nullopt : Guid::parse(clsidText->second);
    if (!clsid)
        return failing(hresult::InvalidClassString, failure,
                       fromTheRegistry(registry, hresult::InvalidClassString));
    // The class identifier is written back through toString, so the key's form does not depend on
    // how the CLSID entry was spelt.
    const auto server = entries.find("CLSID\\" + clsid->toString() + "\\InProcServer32");
    if (server != entries.end() && !server->second.empty())
        return createInProcess(*clsid, server->second, object, registry, failure);
    // A class that a server program serves from its own process.
    const auto program = entries.find("CLSID\\" + clsid->toString() + "\\LocalServer32");
    if (program == entries.end() || program->second.empty())
        return failing(hresult::ClassNotRegistered, failure,
                       fromTheRegistry(registry, hresult::ClassNotRegistered));
    // The local-server path sets no `failure` text itself, so the message is built here from the
    // program path.
    const HResult result = createLocalServerObject(*clsid, program->second, object);
    if (!succeeded(result))
        return failing(result, failure,
                       "Creating it through its server program " + program->second +
                           " failed: " + describeResult(result));
    return result;
}

HResult registerServerLibrary(std::string_view moduleName)
{
    // This library does not go through serverLibrary, so it is not kept among the libraries held
    // for the process.
    auto library = LoadedLibrary::load(moduleName);
    if (!library)
        return hresult::ModuleNotFound;
    auto registerServer = library->function<RegisterServerFunction>("DllRegisterServer");
    if (!registerServer)
        return hresult::ModuleNotFound;
    return registerServer();
}

} // namespace morvane::automation
