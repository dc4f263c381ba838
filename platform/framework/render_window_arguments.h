// The command line of the render window program, which runs one Csound
// render in a window of its own:
//   morvane-render [--sound-file FILE] [--lock-descriptor N] -- PROGRAM [ARGUMENT...]
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace morvane::framework {

inline constexpr const char* RenderWindowProgramName = "morvane-render";

struct RenderWindowRequest
{
    // The sound file the render writes, named in the window; may be empty.
    std::string soundFile;
    // A descriptor the window inherits for the render's program to hold; the
    // window lets go of its own copy once the program runs. -1 for none.
    int lockDescriptor = -1;
    // The program to run and its arguments.
    std::vector<std::string> command;
};

// The whole argument vector, windowProgram first.
std::vector<std::string> renderWindowArguments(const std::string& windowProgram,
                                               const RenderWindowRequest& request);

// Reads the arguments after the program name; nothing when they do not
// follow the form above or name no program.
std::optional<RenderWindowRequest>
parseRenderWindowArguments(const std::vector<std::string>& arguments);

} // namespace morvane::framework
