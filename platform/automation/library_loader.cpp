#include "automation/library_loader.h"

#include "framework/ascii_case.h"
#include "framework/installed_files.h"

#include <dlfcn.h>
#include <unistd.h>

namespace morvane::automation {

namespace {

bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool exists(const std::string& path)
{
    return ::access(path.c_str(), F_OK) == 0;
}

} // namespace

std::string libraryFileName(std::string_view moduleName)
{
    if (moduleName.find('/') != std::string_view::npos || endsWith(moduleName, ".so") ||
        moduleName.find(".so.") != std::string_view::npos)
        return std::string(moduleName);
    std::string base = framework::asciiLowerCase(moduleName);
    if (endsWith(base, ".dll"))
        base.resize(base.size() - 4);
    return "lib" + base + ".so";
}

namespace {

// The directory of this platform library, where the libraries of the system
// are installed together with it.
std::string platformLibraryDirectory()
{
    Dl_info info{};
    if (::dladdr(reinterpret_cast<const void*>(&libraryFileName), &info) == 0 || !info.dli_fname)
        return {};
    const std::string path = info.dli_fname;
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace

std::unique_ptr<LoadedLibrary> LoadedLibrary::load(std::string_view moduleNameOrPath)
{
    const std::string file = libraryFileName(moduleNameOrPath);
    std::string candidate = file;
    if (file.find('/') == std::string::npos) {
        for (const std::string& directory :
             {framework::programDirectory(), platformLibraryDirectory()}) {
            if (!directory.empty() && exists(directory + "/" + file)) {
                candidate = directory + "/" + file;
                break;
            }
        }
    }
    void* handle = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle)
        return nullptr;
    return std::unique_ptr<LoadedLibrary>(new LoadedLibrary(handle));
}

LoadedLibrary::~LoadedLibrary()
{
    ::dlclose(m_handle);
}

void* LoadedLibrary::symbol(const char* name) const
{
    return ::dlsym(m_handle, name);
}

} // namespace morvane::automation
