// The services in force while no graphical layer is installed: messages go to
// standard error, dialogs are cancelled, programs really start (a file no
// program opened is named on standard error).
#pragma once

#include "framework/ui_services_interface.h"

namespace morvane::framework {

class ConsoleUiServices : public UiServices
{
public:
    // Prints "CAPTION: TEXT" and answers with the first button, Ok or Yes.
    int messageBox(std::string_view text, std::string_view caption, MessageBoxButtons buttons,
                   MessageBoxIcon icon) override;
    std::optional<std::string> fileDialog(const FileDialogRequest& request) override;
    std::int32_t shellExecute(std::string_view verb, const std::string& file,
                              std::string_view caption) override;
    std::int32_t startProgram(const std::vector<std::string>& argv) override;
    std::int32_t startCsound(const CsoundRender& render, int lockDescriptor) override;
    void showHelp(const std::string& helpFile, std::string_view caption) override;
    void beginWaitCursor() override {}
    void endWaitCursor() override {}
};

} // namespace morvane::framework
