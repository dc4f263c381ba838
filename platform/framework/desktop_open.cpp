/*
 * Opens a file through the desktop's watched opener. On the console it then waits briefly for the
 * opener's exit status to learn whether a program took the file. When the start failed or no
 * program took it, a message naming the file by its full path is printed.
 */
#include "framework/desktop_open.h"

#include "framework/message_template.h"
#include "framework/process_start.h"
#include "framework/ui_services.h"

#include <cerrno>
#include <filesystem>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morvane::framework {

namespace {

constexpr std::string_view NoNameText = "No program opened a file: no file was named.";
constexpr std::string_view MissingDocumentText = "No program opened\n%1\nThe file does not exist.";
constexpr std::string_view NoProgramText =
    "No program opened\n%1\nThe desktop has no program for files of this kind.";
constexpr std::string_view HelpPageText =
    "No program opened the help page\n%1\nOpen it in a web browser.";

bool exists(const std::string& file)
{
    struct stat status
    {
    };
    // An empty name counts as missing without calling stat.
    return !file.empty() && ::stat(file.c_str(), &status) == 0;
}

// Whether the opener ended within the wait with a status other than 0.
bool openerFailedWithin(int exitDescriptor, int milliseconds)
{
    pollfd ended{.fd = exitDescriptor, .events = POLLIN, .revents = 0};
    int ready = 0;
    do {
        // A signal interrupting the wait says nothing about the opener, so the poll is repeated.
        ready = ::poll(&ended, 1, milliseconds);
    } while (ready < 0 && errno == EINTR);
    // A timeout (0) or another poll error counts as an opener still running, so no failure is
    // reported.
    if (ready <= 0) {
        // Still running: the watcher reports to a pipe nobody reads.
        ::close(exitDescriptor);
        return false;
    }
    // An unreadable status counts as 0, a success.
    return readExitStatus(exitDescriptor).value_or(0) != 0;
}

} // namespace

std::string notOpenedText(const std::string& file, OpenedFile kind)
{
    if (kind == OpenedFile::HelpPage) {
        return fillMessageTemplate(HelpPageText, file);
    }
    if (file.empty()) {
        return std::string(NoNameText);
    }
    // The full path tells the user where to look for the file.
    std::error_code error;
    // E.g. "a/../notes.txt" in /tmp/work becomes "/tmp/work/notes.txt". When absolute fails, the
    // name is shown as given.
    const std::filesystem::path full = std::filesystem::absolute(file, error).lexically_normal();
    return fillMessageTemplate(exists(file) ? NoProgramText : MissingDocumentText,
                               error ? file : full.string());
}

std::int32_t openOnConsole(std::string_view verb, const std::string& file, std::string_view caption,
                           OpenedFile kind)
{
    const WatchedStart start = shellOpenWatched(verb, file);
    // When the start itself failed, the opener is not waited for.
    const bool opened = startSucceeded(start.result) &&
                        !openerFailedWithin(start.exitDescriptor, ConsoleOpenerWaitMilliseconds);
    if (!opened) {
        ConsoleUiServices().messageBox(notOpenedText(file, kind), caption, MessageBoxButtons::Ok,
                                       MessageBoxIcon::Information);
    }
    return start.result;
}

} // namespace morvane::framework
