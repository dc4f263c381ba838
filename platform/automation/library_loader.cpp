/*
 * Maps a module name to a shared object file and loads it with dlopen, after looking for it beside
 * the program and then beside this platform library. When loading fails, load() builds a message
 * for the user. If no searched directory had the file, the message lists those directories;
 * otherwise it gives the loader's own error. A loaded library is closed on destruction, but
 * RTLD_NODELETE keeps its code mapped.
 */
#include "automation/library_loader.h"

#include "framework/ascii_case.h"
#include "framework/installed_files.h"

#include <algorithm>
#include <dlfcn.h>
#include <unistd.h>
#include <vector>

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
    // A slash, a .so ending or a versioned .so. name marks a file name already, which is kept as
    // given.
    if (moduleName.find('/') != std::string_view::npos || endsWith(moduleName, ".so") ||
        moduleName.find(".so.") != std::string_view::npos)
        return std::string(moduleName);
    // For example, "Tools.DLL" becomes "tools.dll", loses its suffix and ends as "libtools.so".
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
    // dladdr on a function of this library gives the path of the file it was loaded from. A
    // failure, or a path with no slash, means no directory.
    if (::dladdr(reinterpret_cast<const void*>(&libraryFileName), &info) == 0 || !info.dli_fname)
        return {};
    const std::string path = info.dli_fname;
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// A library looked for in vain by its module name: the directories searched
// and the system's library path.
std::string notFoundText(std::string_view moduleName, const std::string& file,
                         const std::vector<std::string>& directories)
{
    std::string text(moduleName);
    // The library's file name is added only when it differs from what the user gave.
    if (file != moduleName)
        text += ", the library " + file + ",";
    text += " is not in ";
    for (std::size_t i = 0; i < directories.size(); ++i) {
        // Joins with commas, with " or " before the last entry, so two directories read "A or B".
        if (i > 0)
            text += i + 1 == directories.size() ? " or " : ", ";
        text += directories[i];
    }
    return text + ", nor on the system's library path.";
}

} // namespace

std::unique_ptr<LoadedLibrary> LoadedLibrary::load(std::string_view moduleNameOrPath,
                                                   std::string* failure)
{
    const std::string file = libraryFileName(moduleNameOrPath);
    std::string candidate = file;
    std::vector<std::string> searched;
    // Only a bare file name is searched for; a path goes to dlopen as it is. If no directory has
    // the file, candidate stays the bare name and dlopen looks on the system's library path.
    if (file.find('/') == std::string::npos) {
        for (const std::string& directory :
             {framework::programDirectory(), platformLibraryDirectory()}) {
            // Skips an unknown directory, and one equal to a directory already searched, as when
            // the program sits beside the platform library.
            if (directory.empty() ||
                std::find(searched.begin(), searched.end(), directory) != searched.end())
                continue;
            searched.push_back(directory);
            if (exists(directory + "/" + file)) {
                candidate = directory + "/" + file;
                break;
            }
        }
    }
    // RTLD_NOW resolves every symbol before returning, so an unresolved one fails the load here.
    void* handle = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (handle)
        return std::unique_ptr<LoadedLibrary>(new LoadedLibrary(handle));
    if (failure != nullptr) {
        // dlerror is read first, before anything else can replace its text. The not-found text is
        // chosen only when the search found nothing and the system path failed too; otherwise the
        // loader's text is used, or the file tried when the loader gives none.
        const char* loaderText = ::dlerror();
        *failure = candidate == file && !searched.empty()
                       ? notFoundText(moduleNameOrPath, file, searched)
                       : std::string(moduleNameOrPath) + " could not be loaded: " +
                             (loaderText != nullptr ? loaderText : candidate);
    }
    return nullptr;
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
