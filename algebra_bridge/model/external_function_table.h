// The external functions the bridge installs in the computer-algebra host:
// one row per function, in the order of their indexes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace morvane::tolvane {

// How an argument is read from the link: the type its pattern names.
enum class ArgumentType
{
    Integer,
    Real,
    String,
    RealList,
};

// What the function sends back.
enum class AnswerKind
{
    None,
    Integer,
    Real,
};

struct ExternalFunction
{
    // Sent exactly as they stand.
    std::string_view pattern;
    std::string_view argumentList;
    // One per name of the argument list; their number is the argument count.
    std::vector<ArgumentType> argumentTypes;
    // When set, a call may carry more arguments than argumentTypes; no row sets it.
    bool atLeast = false;
    AnswerKind answer = AnswerKind::None;
    std::string_view name;
};

inline constexpr std::size_t ExternalFunctionCount = 29;

std::span<const ExternalFunction> externalFunctionTable();

} // namespace morvane::tolvane
