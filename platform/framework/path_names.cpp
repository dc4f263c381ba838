/*
 * Derives file names by string work on '/'-separated paths, touching the file system only to read
 * the current directory. The extension helpers go through lastComponentStart, so a dot in a
 * directory name is never taken for an extension. absolutePath rebuilds the path one component at
 * a time, on top of the current directory.
 */
#include "framework/path_names.h"

#include <algorithm>
#include <filesystem>

namespace morvane::framework {

namespace {

std::size_t lastComponentStart(std::string_view path)
{
    const auto slash = path.rfind('/');
    // For "a/b/" the last component starts at the end and is empty.
    return slash == std::string_view::npos ? 0 : slash + 1;
}

// Where the last path component's extension begins: its last dot, or the
// path's end when it has none.
std::size_t extensionStart(std::string_view path)
{
    const std::size_t start = lastComponentStart(path);
    const auto dot = path.rfind('.');
    // A dot before start lies in a directory name, so "dir.v2/song" has no extension. A leading
    // dot counts, so ".profile" is all extension.
    return dot == std::string_view::npos || dot < start ? path.size() : dot;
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

std::string replaceLastExtension(std::string_view path, std::string_view newExtension)
{
    std::string result(path.substr(0, extensionStart(path)));
    result += '.';
    result += newExtension;
    return result;
}

std::string upperExtension(std::string_view path)
{
    return toUpperAscii(path.substr(extensionStart(path)));
}

std::string directoryOf(std::string_view path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        return ".";
    }
    // A trailing slash counts as the separator: "a/b/" gives "a/b".
    return slash == 0 ? "/" : std::string(path.substr(0, slash));
}

std::string absolutePath(std::string_view path)
{
    if (path.empty()) {
        return {};
    }
    std::string full;
    if (!path.starts_with('/')) {
        std::error_code error;
        // full starts as the current directory for a relative path; for an absolute path it starts
        // empty, and the path's own components build it.
        full = std::filesystem::current_path(error).string();
        if (error) {
            return std::string(path);
        }
    }
    std::size_t start = 0;
    // The <= lets the loop run once more for the text after the last slash. Clamping npos to the
    // end makes start pass size, which ends the loop.
    while (start <= path.size()) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        const std::string_view component = path.substr(start, slash - start);
        if (!component.empty() && component != ".") {
            // Keeps a current directory of "/" from giving "//name".
            if (!full.ends_with('/')) {
                full += '/';
            }
            full += component;
        }
        start = slash + 1;
    }
    // A trailing slash says the path names a directory; it keeps saying so.
    if (full.empty() || (path.ends_with('/') && !full.ends_with('/'))) {
        // full is still empty for an absolute path made only of slashes and "." components, such
        // as "/./", which therefore gives "/".
        full += '/';
    }
    return full;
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
    // Only a leading '-' gets the prefix; "a/-b" is passed unchanged.
    std::string argument = path.starts_with('-') ? "./" : "";
    argument += path;
    return argument;
}

} // namespace morvane::framework
