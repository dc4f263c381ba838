/*
 * The static lambda installs the recording services on the first call only, and every call clears
 * their recorded calls.
 */
#include "support/quiet_ui.h"

#include "framework/ui_services.h"

namespace morvane::fuzz {

void answerUiQuietly()
{
    static framework::RecordingUiServices services;
    static const bool installed = [] {
        framework::setUiServices(&services);
        return true;
    }();
    (void)installed;
    services.clearCalls();
}

} // namespace morvane::fuzz
