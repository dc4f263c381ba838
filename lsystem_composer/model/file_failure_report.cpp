/*
 * Shows file failures to the user in an exclamation message box under the program's title, and
 * turns them into the cause codes that the file members return.
 */
#include "file_failure_report.h"

#include "application_title.h"
#include "framework/file_exception.h"
#include "framework/ui_services.h"

namespace morvane::brevok {

namespace {

void showFileMessage(std::string_view text)
{
    framework::uiServices().messageBox(text, ApplicationTitle, framework::MessageBoxButtons::Ok,
                                       framework::MessageBoxIcon::Exclamation);
}

} // namespace

std::int32_t reportFileFailure(const framework::FileException& failure)
{
    showFileMessage(failure.message());
    return static_cast<std::int32_t>(failure.cause());
}

std::int32_t reportMissingFileName()
{
    showFileMessage("The document has no file name yet: save it under a name first.");
    // A missing name is returned as FileNotFound, so callers see a nonzero cause.
    return static_cast<std::int32_t>(framework::FileCause::FileNotFound);
}

} // namespace morvane::brevok
