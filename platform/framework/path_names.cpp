#include "framework/path_names.h"

namespace morvane::framework {

namespace {

std::size_t lastComponentStart(std::string_view path)
{
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

} // namespace

std::string replaceExtensionAfterFirstDot(std::string_view path, std::string_view newExtension)
{
    const auto dot = path.find('.', lastComponentStart(path));
    std::string result(dot == std::string_view::npos ? path : path.substr(0, dot));
    result += '.';
    result += newExtension;
    return result;
}

std::string upperExtension(std::string_view path)
{
    const std::string_view lastComponent = path.substr(lastComponentStart(path));
    const auto dot = lastComponent.rfind('.');
    if (dot == std::string_view::npos) {
        return {};
    }
    return toUpperAscii(lastComponent.substr(dot));
}

std::string directoryOf(std::string_view path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        return ".";
    }
    return slash == 0 ? "/" : std::string(path.substr(0, slash));
}

std::string toUpperAscii(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return upper;
}

std::string fileArgument(std::string_view path)
{
    std::string argument = path.starts_with('-') ? "./" : "";
    argument += path;
    return argument;
}

} // namespace morvane::framework
