#include "framework/render_window_arguments.h"

#include "framework/number_text.h"

namespace morvane::framework {

namespace {

constexpr std::string_view SoundFileOption = "--sound-file";
constexpr std::string_view LockDescriptorOption = "--lock-descriptor";
constexpr std::string_view EndOfOptions = "--";

} // namespace

std::vector<std::string> renderWindowArguments(const std::string& windowProgram,
                                               const RenderWindowRequest& request)
{
    std::vector<std::string> arguments{windowProgram};
    if (!request.soundFile.empty()) {
        arguments.emplace_back(SoundFileOption);
        arguments.push_back(request.soundFile);
    }
    if (request.lockDescriptor >= 0) {
        arguments.emplace_back(LockDescriptorOption);
        arguments.push_back(formatInteger(request.lockDescriptor));
    }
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
        const std::string& option = arguments[next];
        if (next + 1 >= arguments.size()) {
            return std::nullopt;
        }
        const std::string& value = arguments[next + 1];
        if (option == SoundFileOption) {
            request.soundFile = value;
        } else if (option == LockDescriptorOption) {
            const std::optional<std::int32_t> descriptor = parseInt32(value);
            if (!descriptor || *descriptor < 0) {
                return std::nullopt;
            }
            request.lockDescriptor = *descriptor;
        } else {
            return std::nullopt;
        }
        next += 2;
    }
    if (next + 1 >= arguments.size()) {
        return std::nullopt;
    }
    request.command.assign(arguments.begin() + static_cast<std::ptrdiff_t>(next + 1),
                           arguments.end());
    return request;
}

} // namespace morvane::framework
