/*
 * Checks and starts Csound renders in two steps. claimRender resolves the sound file and takes its
 * RenderLock. startCsoundRender refuses a busy claim or a score without notes, then hands the
 * render and the lock's descriptor to the UI services. launchCsound, which the services call,
 * finds Csound and runs it detached, either under the render window program or with its output on
 * standard error. Any failure is put in a message box.
 */
#include "framework/csound_render.h"

#include "framework/csound_sound_file.h"
#include "framework/display_environment.h"
#include "framework/installed_files.h"
#include "framework/message_template.h"
#include "framework/process_start.h"
#include "framework/program_names.h"
#include "framework/render_lock.h"
#include "framework/score_notes.h"
#include "framework/ui_services.h"

#include <cstdlib>

namespace morvane::framework {

namespace {

constexpr std::string_view NothingToPlayText =
    "There is nothing to play in %1: it holds no note statement (no line that begins with "
    "\"i\").\nCsound was not started.";
constexpr std::string_view SoundFileBusyText =
    "%1 is still being written by another render.\nWait until that render has ended, or stop "
    "it, and then render again.";
constexpr std::string_view CsoundPackageText =
    "\nDebian's package csound provides the program csound.";

// Every refusal returns StartBadFormat with reported set, so callers show no second message.
CsoundRenderStart refuse(const CsoundRender& render, std::string_view text, const std::string& file)
{
    uiServices().messageBox(fillMessageTemplate(text, file), render.messageCaption,
                            MessageBoxButtons::Ok, MessageBoxIcon::Exclamation);
    return {.result = StartBadFormat, .reported = true};
}

// The program a render runs: MORVANE_CSOUND or csound for the names the
// programs have always used.
std::string csoundProgram(const CsoundRender& render)
{
    return render.arguments.empty() ? std::string() : linuxProgramName(render.arguments[0]);
}

// Why the program could not be started, naming it.
std::string notStartedText(std::int32_t result, const std::string& program)
{
    std::string named = program;
    // The note is added only when the program looked for equals MORVANE_CSOUND exactly, telling
    // where the name came from.
    if (const char* chosen = std::getenv("MORVANE_CSOUND");
        chosen != nullptr && program == chosen) {
        named += " (named by MORVANE_CSOUND)";
    }
    // A path stands on a line of its own, so that it is not broken.
    std::string cause;
    switch (result) {
    case StartFileNotFound:
        // A name without a slash was searched for on PATH; a name with one was a path that does
        // not exist.
        cause = program.find('/') == std::string::npos
                    ? "No program " + named + " was found on the search path (PATH)."
                    : "This program does not exist:\n" + named;
        break;
    case StartPathNotFound:
        cause = "The directory of this program does not exist:\n" + named;
        break;
    case StartBadFormat:
        cause = "This program cannot be run:\n" + named;
        break;
    default:
        cause = "The system has no room to start\n" + named;
        break;
    }
    return "Csound could not be started.\n" + cause + std::string(CsoundPackageText);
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
    // Empty when no such program is found, since locateProgram's path is then empty.
    return locateProgram(directory + "/" + RenderWindowProgramName).path;
}

} // namespace

RenderClaim claimRender(const CsoundRender& render)
{
    std::string soundFile = csoundSoundFile(render.arguments, render.soundFile);
    RenderLock lock = RenderLock::take(soundFile);
    // Another render still writes this file, so its window is called forward and the user told.
    // The claim is still returned, holding the busy lock, so startCsoundRender sees it as refused.
    if (lock.busy()) {
        callRenderWindow(soundFile);
        refuse(render, SoundFileBusyText, soundFile);
    }
    return {std::move(soundFile), std::move(lock)};
}

CsoundRenderStart startCsoundRender(const CsoundRender& render, RenderClaim claim)
{
    // The user was already told in claimRender.
    if (claim.refused())
        return {.result = StartBadFormat, .reported = true};
    if (!scoreFileHasNotes(render.scoreFile)) {
        return refuse(render, NothingToPlayText, render.scoreFile);
    }
    // A copy is changed so the caller's render keeps its own name. The services get the name
    // claimRender resolved, e.g. "test.wav" inside $SFDIR when the command names no file.
    CsoundRender checked = render;
    checked.soundFile = claim.m_soundFile;
    const std::int32_t result = uiServices().startCsound(checked, claim.m_lock.descriptor());
    if (startSucceeded(result)) {
        return {.result = result, .reported = false};
    }
    uiServices().messageBox(notStartedText(result, csoundProgram(render)), render.messageCaption,
                            MessageBoxButtons::Ok, MessageBoxIcon::Stop);
    return {.result = result, .reported = true};
}

std::int32_t launchCsound(const CsoundRender& render, int lockDescriptor,
                          const RenderWindowOwner& owner)
{
    if (render.arguments.empty()) {
        return StartOutOfResources;
    }
    const ProgramLocation csound = locateProgram(csoundProgram(render));
    if (csound.path.empty()) {
        return csound.failure;
    }
    std::vector<std::string> command = render.arguments;
    // Only the program name becomes the found path; the other arguments pass unchanged.
    command[0] = csound.path;

    StartOptions options;
    // Csound inherits the lock in both branches, so the sound file stays held after this process
    // drops the claim.
    options.inheritedDescriptor = lockDescriptor;
    if (const std::string window = renderWindowProgram(); !window.empty()) {
        const RenderWindowRequest request{.soundFile = render.soundFile,
                                          .lockDescriptor = lockDescriptor,
                                          .command = std::move(command),
                                          .owner = owner,
                                          .fixedLoudness = render.fixedLoudness};
        return startDetached(renderWindowArguments(window, request), options);
    }
    // command was moved only in the window branch, so it is still whole here.
    options.outputToStandardError = true;
    return startDetached(command, options);
}

} // namespace morvane::framework
