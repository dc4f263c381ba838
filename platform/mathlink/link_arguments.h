// The command-line words that name a link: "-linkname NAME -linkmode MODE".
#pragma once

#include "mathlink/link_error.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace morvane::mathlink {

enum class LinkMode
{
    // Connects to the end that listens under the name.
    Connect,
    // Listens under the name (or under a new one when none is given) and
    // waits for the other end in Link::connect.
    Listen,
};

struct LinkArguments
{
    std::string name;
    LinkMode mode = LinkMode::Connect;
};

// Reads "-linkname NAME" and "-linkmode connect|listen" (option names in any
// case); words that do not start with "-link" are left to the program. An
// unknown "-link" option, an option without its value, an unknown mode, or
// connect mode without a name is an error.
std::optional<LinkArguments> parseLinkArguments(std::span<const std::string> words,
                                                LinkError& error);

// A name is 1 to MaxLinkNameLength letters, digits, '.', '_' and '-', not
// starting with '.', so that it stays one file inside the link directory.
inline constexpr std::size_t MaxLinkNameLength = 64;
bool isValidLinkName(const std::string& name);

// The words a program takes from its command line for its link: at most
// MaxCommandLineWords words whose text, each followed by a zero byte, fits
// in CommandLineTextBytes. The list is cut before the first word that does
// not fit.
inline constexpr std::size_t MaxCommandLineWords = 32;
inline constexpr std::size_t CommandLineTextBytes = 512;
std::vector<std::string> commandLineWords(std::span<const char* const> arguments);

} // namespace morvane::mathlink
