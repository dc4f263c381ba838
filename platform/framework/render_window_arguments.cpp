/*
 * Turns a RenderWindowRequest into the render window program's argument vector and reads such a
 * vector back into a request. Writing leaves out each option still at its default, adds
 * --fixed-loudness without a value, and always ends with "--" and the command. Reading accepts the
 * options in any order, keeps the last of a repeated one, and needs "--" followed by at least one
 * word.
 */
#include "framework/render_window_arguments.h"

#include "framework/number_text.h"

namespace morvane::framework {

namespace {

constexpr std::string_view SoundFileOption = "--sound-file";
constexpr std::string_view LockDescriptorOption = "--lock-descriptor";
constexpr std::string_view OwnerWindowOption = "--owner-window";
constexpr std::string_view OwnerFrameOption = "--owner-frame";
constexpr std::string_view IconOption = "--icon";
// An option without a value.
constexpr std::string_view FixedLoudnessOption = "--fixed-loudness";
constexpr std::string_view EndOfOptions = "--";

std::string frameText(const WindowFrame& frame)
{
    return formatInteger(frame.x) + "," + formatInteger(frame.y) + "," +
           formatInteger(frame.width) + "," + formatInteger(frame.height);
}

// For "10,20,640,480", each of the first three numbers ends at its comma, which is dropped; the
// fourth takes the rest. "10,20,640" fails because no comma follows 640.
std::optional<WindowFrame> parseFrame(std::string_view text)
{
    std::int32_t numbers[4] = {};
    for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t comma = i < 3 ? text.find(',') : text.size();
        if (comma == std::string_view::npos)
            return std::nullopt;
        const std::optional<std::int32_t> number = parseInt32(text.substr(0, comma));
        if (!number)
            return std::nullopt;
        numbers[i] = *number;
        text.remove_prefix(i < 3 ? comma + 1 : comma);
    }
    return WindowFrame{numbers[0], numbers[1], numbers[2], numbers[3]};
}

// A window id: plain decimal digits only.
std::optional<std::uint64_t> parseWindowId(std::string_view text)
{
    // Nineteen digits stay below 10^19, under the 64-bit limit near 1.8 × 10^19, so the sum cannot
    // overflow. Signs and spaces are refused.
    if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != text.npos)
        return std::nullopt;
    std::uint64_t id = 0;
    for (const char digit : text)
        id = id * 10 + static_cast<std::uint64_t>(digit - '0');
    return id;
}

// Takes one option's value into the request; false for an unknown option
// or a value of the wrong form.
bool takeOption(std::string_view option, const std::string& value, RenderWindowRequest& request)
{
    if (option == SoundFileOption) {
        request.soundFile = value;
    } else if (option == LockDescriptorOption) {
        const std::optional<std::int32_t> descriptor = parseInt32(value);
        // A negative descriptor is refused, so "none" (-1) is expressed by leaving the option out.
        if (!descriptor || *descriptor < 0)
            return false;
        request.lockDescriptor = *descriptor;
    } else if (option == OwnerWindowOption) {
        const std::optional<std::uint64_t> window = parseWindowId(value);
        if (!window)
            return false;
        request.owner.window = *window;
    } else if (option == OwnerFrameOption) {
        const std::optional<WindowFrame> frame = parseFrame(value);
        if (!frame)
            return false;
        request.owner.frame = *frame;
    } else if (option == IconOption) {
        request.owner.icon = value;
    } else {
        return false;
    }
    return true;
}

} // namespace

// With soundFile "a.wav", lockDescriptor 5 and command {"csound", "x.csd"}, the result is
// {windowProgram, "--sound-file", "a.wav", "--lock-descriptor", "5", "--", "csound", "x.csd"}.
std::vector<std::string> renderWindowArguments(const std::string& windowProgram,
                                               const RenderWindowRequest& request)
{
    std::vector<std::string> arguments{windowProgram};
    const auto add = [&](std::string_view option, std::string value) {
        arguments.emplace_back(option);
        arguments.push_back(std::move(value));
    };
    if (!request.soundFile.empty())
        add(SoundFileOption, request.soundFile);
    if (request.lockDescriptor >= 0)
        add(LockDescriptorOption, formatInteger(request.lockDescriptor));
    if (request.owner.window != 0)
        add(OwnerWindowOption, formatInteger(static_cast<long long>(request.owner.window)));
    if (!request.owner.frame.empty())
        add(OwnerFrameOption, frameText(request.owner.frame));
    if (!request.owner.icon.empty())
        add(IconOption, request.owner.icon);
    if (request.fixedLoudness)
        arguments.emplace_back(FixedLoudnessOption);
    // The separator is written even with an empty command. It keeps command words that start with
    // "--" from being read as options.
    arguments.emplace_back(EndOfOptions);
    arguments.insert(arguments.end(), request.command.begin(), request.command.end());
    return arguments;
}

std::optional<RenderWindowRequest>
parseRenderWindowArguments(const std::vector<std::string>& arguments)
{
    RenderWindowRequest request;
    std::size_t next = 0;
    while (next < arguments.size() && arguments[next] != EndOfOptions) {
        if (arguments[next] == FixedLoudnessOption) {
            request.fixedLoudness = true;
            ++next;
            continue;
        }
        // Every other option needs a following value. An option in last place, an unknown option
        // or a bad value rejects the whole line.
        if (next + 1 >= arguments.size() ||
            !takeOption(arguments[next], arguments[next + 1], request))
            return std::nullopt;
        next += 2;
    }
    // next is the index of "--", or size() when none was found. A missing or bare trailing "--"
    // gives nothing, while {"--", "csound"} gives the command {"csound"}.
    if (next + 1 >= arguments.size())
        return std::nullopt;
    request.command.assign(arguments.begin() + static_cast<std::ptrdiff_t>(next + 1),
                           arguments.end());
    return request;
}

} // namespace morvane::framework
