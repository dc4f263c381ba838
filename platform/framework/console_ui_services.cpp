/*
 * Console version of the UI services. Messages become single lines on standard error. Questions
 * are answered without asking and file dialogs yield nothing. Opening documents, starting programs
 * and starting Csound are handed to the shared start helpers, so starting works the same with or
 * without a window layer.
 */
#include "framework/console_ui_services.h"

#include "framework/desktop_open.h"
#include "framework/process_start.h"

#include <iostream>

namespace morvane::framework {

namespace {

// One write per line keeps lines from different threads apart.
void printLine(std::string line)
{
    line += '\n';
    std::cerr.write(line.data(), static_cast<std::streamsize>(line.size()));
    std::cerr.flush();
}

} // namespace

int ConsoleUiServices::messageBox(std::string_view text, std::string_view caption,
                                  MessageBoxButtons buttons, MessageBoxIcon)
{
    std::string line(caption);
    line += ": ";
    line += text;
    printLine(std::move(line));
    // The answer is the first button, so a Yes/No question goes on as if agreed; Ok and OkCancel
    // fall through to IdOk.
    switch (buttons) {
    case MessageBoxButtons::YesNo:
    case MessageBoxButtons::YesNoCancel:
        return IdYes;
    case MessageBoxButtons::Ok:
    case MessageBoxButtons::OkCancel:
        break;
    }
    return IdOk;
}

std::optional<std::string> ConsoleUiServices::fileDialog(const FileDialogRequest&)
{
    // No one can be asked, so the dialog counts as cancelled.
    return std::nullopt;
}

std::int32_t ConsoleUiServices::shellExecute(std::string_view verb, const std::string& file,
                                             std::string_view caption)
{
    return openOnConsole(verb, file, caption, OpenedFile::Document);
}

std::int32_t ConsoleUiServices::startProgram(const std::vector<std::string>& argv)
{
    return startDetached(argv);
}

std::int32_t ConsoleUiServices::startCsound(const CsoundRender& render, int lockDescriptor)
{
    return launchCsound(render, lockDescriptor);
}

void ConsoleUiServices::showHelp(const std::string& helpFile, std::string_view)
{
    printLine("Help: " + helpFile);
}

} // namespace morvane::framework
