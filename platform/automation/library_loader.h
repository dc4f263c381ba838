#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace morvane::automation {

// The file that a module name stands for: "PALVERO.DLL" is libpalvero.so.
// A name that already names a shared object or a path is kept.
std::string libraryFileName(std::string_view moduleName);

// A shared library loaded by module name or path. A module name is looked for
// beside the running program, then beside the platform libraries it was
// installed with, then on the system's library path, never in the current
// directory. Libraries stay mapped once loaded (they may hold
// GUI code whose exit handlers must not run after an unload).
class LoadedLibrary
{
public:
    // Nothing when the library cannot be loaded; `failure`, when given, then
    // says why in words for the user: where the library was looked for, or
    // what the system's loader said of the file it found.
    static std::unique_ptr<LoadedLibrary> load(std::string_view moduleNameOrPath,
                                               std::string* failure = nullptr);
    ~LoadedLibrary();
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    void* symbol(const char* name) const;
    template <class Function> Function function(const char* name) const
    {
        return reinterpret_cast<Function>(symbol(name));
    }

private:
    explicit LoadedLibrary(void* handle) : m_handle(handle) {}
    void* m_handle;
};

} // namespace morvane::automation
