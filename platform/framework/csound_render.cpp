#include "framework/csound_render.h"

#include "framework/display_environment.h"
#include "framework/installed_files.h"
#include "framework/message_template.h"
#include "framework/process_start.h"
#include "framework/program_names.h"
#include "framework/render_lock.h"
#include "framework/render_window_arguments.h"
#include "framework/score_notes.h"
#include "framework/ui_services.h"

namespace morvane::framework {

namespace {

constexpr std::string_view NothingToPlayText =
    "There is nothing to play in %1: it holds no note statement (no line that begins with "
    "\"i\").\nCsound was not started.";
constexpr std::string_view SoundFileBusyText =
    "%1 is still being written by another render.\nWait until that render has ended, or stop "
    "it, and then render again.";

CsoundRenderStart refuse(const CsoundRender& render, std::string_view text, const std::string& file)
{
    uiServices().messageBox(fillMessageTemplate(text, file), render.messageCaption,
                            MessageBoxButtons::Ok, MessageBoxIcon::Exclamation);
    return {.result = StartBadFormat, .reported = true};
}

// The render window program beside the running program, when the user can
// see its window; empty otherwise.
std::string renderWindowProgram()
{
    if (!windowsReachTheUser()) {
        return {};
    }
    const std::string directory = programDirectory();
    if (directory.empty()) {
        return {};
    }
    return locateProgram(directory + "/" + RenderWindowProgramName).path;
}

} // namespace

CsoundRenderStart startCsoundRender(const CsoundRender& render)
{
    if (!scoreFileHasNotes(render.scoreFile)) {
        return refuse(render, NothingToPlayText, render.scoreFile);
    }
    // This process's hold ends on return; the started processes keep theirs.
    const RenderLock lock = RenderLock::take(render.soundFile);
    if (lock.busy()) {
        return refuse(render, SoundFileBusyText, render.soundFile);
    }
    return {.result = uiServices().startCsound(render, lock.descriptor()), .reported = false};
}

std::int32_t launchCsound(const CsoundRender& render, int lockDescriptor)
{
    if (render.arguments.empty()) {
        return StartOutOfResources;
    }
    const ProgramLocation csound = locateProgram(linuxProgramName(render.arguments[0]));
    if (csound.path.empty()) {
        return csound.failure;
    }
    std::vector<std::string> command = render.arguments;
    command[0] = csound.path;

    StartOptions options;
    options.inheritedDescriptor = lockDescriptor;
    if (const std::string window = renderWindowProgram(); !window.empty()) {
        const RenderWindowRequest request{.soundFile = render.soundFile,
                                          .lockDescriptor = lockDescriptor,
                                          .command = std::move(command)};
        return startDetached(renderWindowArguments(window, request), options);
    }
    options.outputToStandardError = true;
    return startDetached(command, options);
}

} // namespace morvane::framework
