// Opening a file with the desktop's program for it, so that the user always
// learns when no program opened it: the one message every program shows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace morvane::framework {

enum class OpenedFile
{
    Document,
    HelpPage,
};

// The message that names a file no program opened: one that does not
// exist, or one that the desktop's opener found no program for (or that
// could not be started itself).
std::string notOpenedText(const std::string& file, OpenedFile kind);

// How long the console services wait for the desktop's opener to say that
// it found no program; an opener still running by then has started one.
inline constexpr int ConsoleOpenerWaitMilliseconds = 2000;

// Opens or edits the file as shellOpenWatched does and, when no program
// opened it, prints "CAPTION: MESSAGE" on standard error. Waits for the
// opener at most ConsoleOpenerWaitMilliseconds. Returns the start's
// StartResult.
std::int32_t openOnConsole(std::string_view verb, const std::string& file, std::string_view caption,
                           OpenedFile kind);

} // namespace morvane::framework
