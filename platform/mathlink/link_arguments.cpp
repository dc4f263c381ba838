/*
 * Checks link names and reads the link options from a command line's words. parseLinkArguments
 * takes each "-link" option together with the word after it, skips every other word, and then
 * validates the name. commandLineWords copies words until either the word slots or the text budget
 * run out.
 */
#include "mathlink/link_arguments.h"

#include "framework/ascii_case.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace morvane::mathlink {

namespace {

// The cast is needed because std::isalnum takes only values of unsigned char or EOF.
bool isNameCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
}

} // namespace

bool isValidLinkName(const std::string& name)
{
    // No '/' can pass, and a leading '.' is refused, so "../a", ".." and ".hidden" all fail.
    return !name.empty() && name.size() <= MaxLinkNameLength && name.front() != '.' &&
           std::all_of(name.begin(), name.end(), isNameCharacter);
}

std::optional<LinkArguments> parseLinkArguments(std::span<const std::string> words,
                                                LinkError& error)
{
    LinkArguments arguments;
    bool named = false;
    // Every early return below reports BadArguments; only the name check changes it, and success
    // resets it to Ok.
    error = LinkError::BadArguments;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string option = framework::asciiLowerCase(words[i]);
        // Option names and the mode match in any case ("-LinkName" works), but the name keeps its
        // case; a repeated option overwrites the earlier one.
        if (!option.starts_with("-link"))
            continue;
        if (i + 1 == words.size())
            return std::nullopt;
        const std::string& value = words[++i];
        if (option == "-linkname") {
            arguments.name = value;
            named = true;
        } else if (option == "-linkmode") {
            const std::string mode = framework::asciiLowerCase(value);
            if (mode == "connect")
                arguments.mode = LinkMode::Connect;
            else if (mode == "listen")
                arguments.mode = LinkMode::Listen;
            else
                return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    if (!named && arguments.mode == LinkMode::Connect)
        return std::nullopt;
    if (named && !isValidLinkName(arguments.name)) {
        error = LinkError::BadName;
        return std::nullopt;
    }
    error = LinkError::Ok;
    return arguments;
}

std::vector<std::string> commandLineWords(std::span<const char* const> arguments)
{
    std::vector<std::string> words;
    std::size_t textBytes = 0;
    for (const char* argument : arguments) {
        // textBytes never exceeds CommandLineTextBytes, so the subtraction cannot wrap. Example: a
        // 511-byte word uses all 512 bytes, so a following "x" needs 2 with 0 left and ends the
        // list.
        const std::string_view word(argument);
        if (words.size() == MaxCommandLineWords ||
            word.size() + 1 > CommandLineTextBytes - textBytes)
            break;
        textBytes += word.size() + 1;
        words.emplace_back(word);
    }
    return words;
}

} // namespace morvane::mathlink
