/*
 * Loads the window library only when a window is first asked for, searching beside the library
 * that holds this code. It looks up the entry symbol and keeps the function pointer in a
 * function-local static, so the loading happens at most once per process. A failed load is kept as
 * well, and every later call then returns -1 at once. doModal passes its own score to the entry.
 */
#include "score_window_module.h"

#include "score.h"

#include <cstdio>
#include <dlfcn.h>
#include <string>

namespace morvane::palvero {

namespace {

constexpr const char* WindowLibraryName = "libpalvero_window.so";

// The window's library is installed beside the library holding this code.
std::string windowLibraryPath()
{
    Dl_info self{};
    // When dladdr gives no file name, the bare library name is used, and dlopen then searches its
    // usual library path.
    if (::dladdr(reinterpret_cast<const void*>(&showScoreWindow), &self) == 0 ||
        self.dli_fname == nullptr)
        return WindowLibraryName;
    const std::string library = self.dli_fname;
    const std::size_t slash = library.rfind('/');
    // For example, /opt/p/lib/libscore.so gives /opt/p/lib/libpalvero_window.so.
    return slash == std::string::npos ? WindowLibraryName
                                      : library.substr(0, slash + 1) + WindowLibraryName;
}

ShowScoreWindow loadWindowEntry()
{
    const std::string path = windowLibraryPath();
    // Qt cannot be unloaded safely, so the library stays once loaded.
    void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NODELETE);
    if (library == nullptr) {
        std::fprintf(stderr, "The score window cannot be shown: %s\n", ::dlerror());
        return nullptr;
    }
    auto entry = reinterpret_cast<ShowScoreWindow>(::dlsym(library, ShowScoreWindowSymbol));
    if (entry == nullptr)
        std::fprintf(stderr, "The score window cannot be shown: %s has no %s.\n", path.c_str(),
                     ShowScoreWindowSymbol);
    return entry;
}

} // namespace

std::int32_t showScoreWindow(CScore& score)
{
    // A null entry is cached as well, so a failure is reported on standard error only once.
    static const ShowScoreWindow entry = loadWindowEntry();
    return entry != nullptr ? entry(score) : -1;
}

std::int32_t CScore::doModal()
{
    return showScoreWindow(*this);
}

} // namespace morvane::palvero
