/*
 * Builds the icon window's title from the program path and, once known, the link name.
 */
#include "model/icon_title.h"

namespace morvane::tolvane {

namespace {

constexpr std::size_t MaxTitleBeforeName = 61;
constexpr std::size_t MaxTitleBeforeClose = 62;

} // namespace

std::string programTitle(std::string_view programPath)
{
    const std::size_t slash = programPath.rfind('/');
    std::string_view name =
        slash == std::string_view::npos ? programPath : programPath.substr(slash + 1);
    // Example: "/opt/x/tolvane.bin" gives "tolvane"; a name without a dot is kept whole, because
    // find gives npos.
    return std::string(name.substr(0, name.find('.')));
}

std::string titleWithLinkName(std::string_view title, std::string_view linkName)
{
    std::string result(title.substr(0, MaxTitleBeforeName));
    result += '(';
    // result holds at most 62 characters here, so the subtraction cannot wrap; a 7-character title
    // leaves room for 54 characters of link name.
    result += linkName.substr(0, MaxTitleBeforeClose - result.size());
    result += ')';
    return result;
}

} // namespace morvane::tolvane
