#pragma once

#include <stdexcept>
#include <string>

namespace morvane::script {

// A script line that cannot be read: the message says what is wrong with it.
class ParseError : public std::runtime_error
{
public:
    explicit ParseError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace morvane::script
