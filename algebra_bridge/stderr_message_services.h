// UI services for a bridge that runs where nobody can answer a window:
// message boxes are written to standard error and answered with their first
// button, as the console services do; everything else is theirs too.
#pragma once

#include "framework/console_ui_services.h"

namespace morvane::tolvane {

class StderrMessageServices : public framework::UiServices
{
public:
    int messageBox(std::string_view text, std::string_view caption,
                   framework::MessageBoxButtons buttons, framework::MessageBoxIcon icon) override
    {
        return m_console.messageBox(text, caption, buttons, icon);
    }
    std::optional<std::string> fileDialog(const framework::FileDialogRequest& request) override
    {
        return m_console.fileDialog(request);
    }
    std::int32_t shellExecute(std::string_view verb, const std::string& file) override
    {
        return m_console.shellExecute(verb, file);
    }
    std::int32_t startProgram(const std::vector<std::string>& argv) override
    {
        return m_console.startProgram(argv);
    }
    void showHelp(const std::string& helpFile) override { m_console.showHelp(helpFile); }
    void beginWaitCursor() override {}
    void endWaitCursor() override {}

private:
    framework::ConsoleUiServices m_console;
};

} // namespace morvane::tolvane
