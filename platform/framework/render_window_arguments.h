// The command line of the render window program, which runs one Csound
// render in a window of its own:
//   morvane-render [--sound-file FILE] [--lock-descriptor N] [--owner-window ID]
//                  [--owner-frame X,Y,WIDTH,HEIGHT] [--icon NAME] [--fixed-loudness]
//                  -- PROGRAM [ARGUMENT...]
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace morvane::framework {

inline constexpr const char* RenderWindowProgramName = "morvane-render";

struct WindowFrame
{
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    bool empty() const { return width <= 0 || height <= 0; }
    bool operator==(const WindowFrame&) const = default;
};

// The window that starts a render, which the render window stays above and
// opens centred over, and the icon of the program it belongs to.
struct RenderWindowOwner
{
    // The window system's id of that window; 0 for none.
    std::uint64_t window = 0;
    // Its frame on the screen, in the window system's pixels; empty when unknown.
    WindowFrame frame;
    // The program's icon ("palvero", "vesk", ...); empty for the score server's.
    std::string icon;
};

struct RenderWindowRequest
{
    // The sound file the render writes, named in the window; may be empty.
    std::string soundFile;
    // A descriptor the window inherits for the render's program to hold; the
    // window lets go of its own copy once the program runs. -1 for none.
    int lockDescriptor = -1;
    // The program to run and its arguments.
    std::vector<std::string> command;
    RenderWindowOwner owner;
    // Whether the program that renders, not the user, sets the loudness.
    bool fixedLoudness = false;
};

// The whole argument vector, windowProgram first.
std::vector<std::string> renderWindowArguments(const std::string& windowProgram,
                                               const RenderWindowRequest& request);

// Reads the arguments after the program name; nothing when they do not
// follow the form above or name no program.
std::optional<RenderWindowRequest>
parseRenderWindowArguments(const std::vector<std::string>& arguments);

} // namespace morvane::framework
