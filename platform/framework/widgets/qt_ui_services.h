// The UI services on Qt widgets: message boxes, file dialogs and the wait
// cursor on screen; programs started as the console services start them;
// documents and help pages open with the desktop's program for them, and a
// message box names one that no program opened; "CSOUND.HLP" opens the
// Csound manual where it is installed; a render's window opens over the
// window the user works in.
#pragma once

#include "framework/desktop_open.h"
#include "framework/ui_services_interface.h"

#include <string>
#include <vector>

namespace morvane::framework {

class QtUiServices : public UiServices
{
public:
    // manualCandidates: where to look for the Csound manual's contents page.
    explicit QtUiServices(std::vector<std::string> manualCandidates);
    QtUiServices();

    int messageBox(std::string_view text, std::string_view caption, MessageBoxButtons buttons,
                   MessageBoxIcon icon) override;
    std::optional<std::string> fileDialog(const FileDialogRequest& request) override;
    std::int32_t shellExecute(std::string_view verb, const std::string& file,
                              std::string_view caption) override;
    std::int32_t startProgram(const std::vector<std::string>& argv) override;
    std::int32_t startCsound(const CsoundRender& render, int lockDescriptor) override;
    void showHelp(const std::string& helpFile, std::string_view caption) override;
    void beginWaitCursor() override;
    void endWaitCursor() override;

private:
    // Opens the file and says so, naming it, when no program opens it: at
    // once when nothing could be started, else when the opener fails.
    std::int32_t openWatched(std::string_view verb, const std::string& file,
                             std::string_view caption, OpenedFile kind);

    std::vector<std::string> m_manualCandidates;
};

} // namespace morvane::framework
