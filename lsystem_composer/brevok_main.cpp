// Brevok: composes music with context-free L-systems and pitch-class set
// types, and serves its documents to automation clients.

#include "brevok_startup.h"

#include <filesystem>
#include <system_error>

int main(int argc, char** argv)
{
    std::error_code ignored;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ignored);
    return morvane::brevok::runBrevok(std::vector<std::string>(argv + 1, argv + argc),
                                      program.string());
}
