#pragma once

#include <cstdint>
#include <string>

namespace morvane::palvero {

// A record of one Csound function statement. The score keeps its function
// statements as one text; this record has no text form of its own.
struct CFunction
{
    std::string opcode;
    std::int32_t number = 0;
    std::string definition;
    std::string comment;

    std::string text() const { return {}; }
};

} // namespace morvane::palvero
