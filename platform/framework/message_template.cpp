/*
 * Copies the pattern into one reserved string, putting the argument where each placeholder stood.
 */
#include "framework/message_template.h"

namespace morvane::framework {

std::string fillMessageTemplate(std::string_view pattern, std::string_view argument)
{
    constexpr std::string_view placeHolder = "%1";
    std::string text;
    text.reserve(pattern.size() + argument.size());
    std::size_t start = 0;
    for (std::size_t found = pattern.find(placeHolder); found != std::string_view::npos;
         found = pattern.find(placeHolder, start)) {
        text.append(pattern.substr(start, found - start));
        text.append(argument);
        // The search resumes after the placeholder in the pattern, so "%1%1" with "x" gives "xx",
        // and a "%1" inside the argument is never replaced.
        start = found + placeHolder.size();
    }
    text.append(pattern.substr(start));
    return text;
}

} // namespace morvane::framework
