// Rendering with Csound: the one way every program starts Csound on a score.
#pragma once

#include "framework/render_lock.h"
#include "framework/render_window_arguments.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace morvane::framework {

struct CsoundRender
{
    // Csound's argument vector. The program name may be one the programs
    // have always used ("Csound", "CSOUND.EXE"); it is mapped as every start
    // maps it, so MORVANE_CSOUND may name another program.
    std::vector<std::string> arguments;
    // The score text Csound reads.
    std::string scoreFile;
    // The sound file Csound writes, as the command names it; empty when it
    // names none.
    std::string soundFile;
    // The title of the message box that tells why a render was refused.
    std::string messageCaption;
    // Whether the program, not the user, sets how loud the render is: the
    // render window then does not advise lowering the loudness.
    bool fixedLoudness = false;
};

struct CsoundRenderStart
{
    // A StartResult: above 32 when Csound was started.
    std::int32_t result = 0;
    // Whether the user has already been told why nothing was started.
    bool reported = false;
};

// A render's hold on the sound file it writes, taken before the render
// writes its input files and handed to Csound when it starts. While one
// render holds a sound file, another render of that file is refused before
// it changes any file.
class RenderClaim
{
public:
    // Whether a running render still writes the sound file: this render is
    // refused, the user has been told why, and the running render's window
    // has been asked to come forward.
    bool refused() const { return m_lock.busy(); }

private:
    friend RenderClaim claimRender(const CsoundRender& render);
    friend CsoundRenderStart startCsoundRender(const CsoundRender& render, RenderClaim claim);

    RenderClaim(std::string soundFile, RenderLock lock)
        : m_soundFile(std::move(soundFile)), m_lock(std::move(lock))
    {
    }

    // The file Csound really writes (see startCsoundRender).
    std::string m_soundFile;
    RenderLock m_lock;
};

// Claims the render's sound file; a file that a running render still writes
// is refused with a message box (which the console services print on
// standard error). Called before the render writes its input files.
RenderClaim claimRender(const CsoundRender& render);

// Starts the claimed render through the UI services in force and returns at
// once, without waiting for Csound. The render the services get names the
// file Csound really writes (Csound's default name when the command names
// none, in $SFDIR when that is set). Refused with a message box and
// StartBadFormat: a refused claim (told already), and a score with nothing
// to play. A Csound that cannot be started is named in a message box too,
// with the start's result. The claim ends on return; Csound's processes
// keep the sound file until they end.
CsoundRenderStart startCsoundRender(const CsoundRender& render, RenderClaim claim);

// How the UI services start a render that the checks have let through. When
// the user can see windows, a window program of ours beside the running
// program runs Csound and shows its output; otherwise Csound's output goes
// to this process's standard error. Either way Csound runs detached and
// inherits lockDescriptor (when not -1), the render's lock on its sound
// file. The window opens over owner's window, with its program's icon.
// Returns a StartResult; when Csound cannot be found, nothing is started.
std::int32_t launchCsound(const CsoundRender& render, int lockDescriptor,
                          const RenderWindowOwner& owner = {});

} // namespace morvane::framework
