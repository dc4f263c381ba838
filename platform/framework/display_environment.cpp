/*
 * Reads environment variables to judge whether a window would be visible.
 */
#include "framework/display_environment.h"

#include <cstdlib>

namespace morvane::framework {

namespace {

std::string_view environmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value == nullptr ? std::string_view() : std::string_view(value);
}

} // namespace

std::string_view requestedQtPlatform()
{
    std::string_view platforms = environmentValue("QT_QPA_PLATFORM");
    // E.g. "offscreen:x=1;xcb" is cut to "offscreen:x=1", then to "offscreen". When there is no
    // separator, find gives npos and substr keeps all.
    platforms = platforms.substr(0, platforms.find(';'));
    return platforms.substr(0, platforms.find(':'));
}

bool displayNamedInEnvironment()
{
    return !environmentValue("DISPLAY").empty() || !environmentValue("WAYLAND_DISPLAY").empty();
}

bool windowsReachTheUser()
{
    const std::string_view platform = requestedQtPlatform();
    return platform != "offscreen" && platform != "minimal" && displayNamedInEnvironment();
}

} // namespace morvane::framework
