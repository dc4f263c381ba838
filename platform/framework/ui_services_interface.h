// The user-facing platform services every program reaches through one seam,
// so that each path through the user interface can also run without one.
#pragma once

#include "framework/csound_render.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::framework {

enum class MessageBoxButtons
{
    Ok,
    OkCancel,
    YesNo,
    YesNoCancel,
};

enum class MessageBoxIcon
{
    None,
    Stop,
    Exclamation,
    Information,
    Question,
};

// The answers keep the numbers the programs have always compared against.
enum MessageBoxResult : int
{
    IdOk = 1,
    IdCancel = 2,
    IdYes = 6,
    IdNo = 7,
};

struct FileDialogRequest
{
    bool save = false;
    std::string title;
    // Pairs of description and pattern, each followed by '|', closed by an
    // extra '|': "Scores (*.sco)|*.sco|All files (*.*)|*.*||".
    std::string filter;
    std::string defaultExtension;
    std::string initialName;
};

class UiServices
{
public:
    virtual ~UiServices() = default;

    // Returns one of MessageBoxResult.
    virtual int messageBox(std::string_view text, std::string_view caption,
                           MessageBoxButtons buttons, MessageBoxIcon icon) = 0;
    // The chosen file, or nothing when the user cancelled.
    virtual std::optional<std::string> fileDialog(const FileDialogRequest& request) = 0;
    // Opens or edits a document with the program the desktop associates
    // with it; returns a StartResult. When no program opens it (the file is
    // missing, or the desktop has no program for it), a message box titled
    // caption says so and names the file, also when that turns out only
    // after the return.
    virtual std::int32_t shellExecute(std::string_view verb, const std::string& file,
                                      std::string_view caption) = 0;
    // Starts a program without waiting for it; returns a StartResult.
    virtual std::int32_t startProgram(const std::vector<std::string>& argv) = 0;
    // Starts a Csound render that startCsoundRender has let through, without
    // waiting for it; the started processes inherit lockDescriptor (when not
    // -1), which holds the render's lock on its sound file. Returns a
    // StartResult.
    virtual std::int32_t startCsound(const CsoundRender& render, int lockDescriptor) = 0;
    // Opens a help file: "CSOUND.HLP" stands for the Csound manual, any
    // other name is a page the desktop opens. When it cannot be opened, a
    // message box titled caption says so and names the file.
    virtual void showHelp(const std::string& helpFile, std::string_view caption) = 0;
    virtual void beginWaitCursor() = 0;
    virtual void endWaitCursor() = 0;
};

} // namespace morvane::framework
