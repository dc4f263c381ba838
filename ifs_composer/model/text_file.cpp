/*
 * Reads a whole file into a string: the size the file reports is checked against the memory budget
 * and sizes the buffer, which is then cut to the bytes actually read.
 */
#include "ifs_composer/model/text_file.h"

#include "framework/file.h"
#include "framework/memory_budget.h"

namespace morvane::vesk {

std::string readFileText(const std::string& path)
{
    framework::File file = framework::File::open(path, framework::OpenMode::ReadOnly);
    const auto size = static_cast<std::uint64_t>(file.size());
    framework::reserveMemoryFor(size, 1);
    std::string text(static_cast<std::size_t>(size), '\0');
    text.resize(file.read(text.data(), text.size()));
    file.close();
    return text;
}

} // namespace morvane::vesk
