#include "file_failure_report.h"

#include "application_title.h"
#include "framework/file_exception.h"
#include "framework/ui_services.h"

namespace morvane::brevok {

std::int32_t reportFileFailure(const framework::FileException& failure)
{
    framework::uiServices().messageBox(failure.message(), ApplicationTitle,
                                       framework::MessageBoxButtons::Ok,
                                       framework::MessageBoxIcon::Exclamation);
    return static_cast<std::int32_t>(failure.cause());
}

} // namespace morvane::brevok
