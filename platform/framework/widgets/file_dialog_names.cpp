/*
 * Turns a filter string of alternating descriptions and patterns into Qt's name-filter syntax, and
 * appends a default extension to a chosen path. Splitting keeps empty fields, so the double bar
 * that ends the list yields an empty description and an empty pattern, and that pair stops the
 * conversion.
 */
#include "framework/widgets/file_dialog_names.h"

#include <vector>

namespace morvane::framework {

namespace {

std::vector<std::string_view> splitAt(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // The <= lets a separator at the very end produce a final empty part: "a|" splits into "a" and
    // "".
    while (start <= text.size()) {
        const std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            parts.push_back(text.substr(start));
            break;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string qtPatterns(std::string_view windowsPatterns)
{
    std::string patterns;
    for (std::string_view pattern : splitAt(windowsPatterns, ';')) {
        if (pattern.empty())
            continue;
        if (!patterns.empty())
            patterns += ' ';
        patterns += pattern == "*.*" ? std::string_view("*") : pattern;
    }
    return patterns;
}

// The description without a trailing " (windowsPatterns)", which Qt would
// otherwise show next to the group it adds.
std::string_view withoutOwnPatternGroup(std::string_view description,
                                        std::string_view windowsPatterns)
{
    const std::string group = "(" + std::string(windowsPatterns) + ")";
    if (description.size() < group.size() || !description.ends_with(group))
        return description;
    description.remove_suffix(group.size());
    // Blanks before the removed group go too, so "Score (*.osc)" becomes "Score".
    while (!description.empty() && description.back() == ' ')
        description.remove_suffix(1);
    return description;
}

} // namespace

std::string qtNameFilter(std::string_view windowsFilter)
{
    const std::vector<std::string_view> parts = splitAt(windowsFilter, '|');
    std::string filter;
    // Fields are taken two at a time, and an odd last field without a partner is ignored.
    // "Text|*.txt||" splits into "Text", "*.txt", "", "": the first pair becomes "Text (*.txt)",
    // and the empty pair ends the loop.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        const std::string_view description = parts[i];
        const std::string patterns = qtPatterns(parts[i + 1]);
        if (description.empty() && patterns.empty())
            break;
        if (patterns.empty())
            continue;
        if (!filter.empty())
            filter += ";;";
        const std::string_view shown = withoutOwnPatternGroup(description, parts[i + 1]);
        if (!shown.empty()) {
            filter += shown;
            filter += ' ';
        }
        filter += '(';
        filter += patterns;
        filter += ')';
    }
    return filter;
}

std::string withDefaultExtension(std::string path, std::string_view extension)
{
    if (extension.empty() || path.empty())
        return path;
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // A path that ends in a slash, or whose last component already has a dot anywhere in it, is
    // returned unchanged: "dir/a.b" and "dir/" both stay as they are.
    if (nameStart == path.size() || path.find('.', nameStart) != std::string::npos)
        return path;
    path += '.';
    path += extension;
    return path;
}

} // namespace morvane::framework
