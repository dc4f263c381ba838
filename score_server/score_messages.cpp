/*
 * Shows score server messages in the installed UI services' message box.
 */
#include "score_messages.h"

#include "application_title.h"

namespace morvane::palvero {

void showScoreMessage(std::string_view text, framework::MessageBoxIcon icon)
{
    // The box has only an OK button, so its answer is ignored.
    framework::uiServices().messageBox(text, ApplicationTitle, framework::MessageBoxButtons::Ok,
                                       icon);
}

} // namespace morvane::palvero
