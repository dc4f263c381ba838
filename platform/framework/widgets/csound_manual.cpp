/*
 * Lists fixed install paths for the Csound manual's contents page and returns the first one that
 * stat reports as a regular file, after following symbolic links. isCsoundHelpFile compares the
 * name, upper-cased, with CSOUND.HLP.
 */
#include "framework/widgets/csound_manual.h"

#include "framework/path_names.h"

#include <sys/stat.h>

namespace morvane::framework {

std::vector<std::string> csoundManualCandidates()
{
    return {
        "/usr/share/doc/csound-doc/html/index.html",
        "/usr/share/doc/csound-manual/html/index.html",
        "/usr/share/doc/csound/html/index.html",
    };
}

std::optional<std::string> findCsoundManual(const std::vector<std::string>& candidates)
{
    for (const std::string& candidate : candidates) {
        struct stat status
        {
        };
        // A failing stat, whether the path is missing or a parent cannot be searched, and any
        // non-regular file such as a directory both move on to the next candidate.
        if (::stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode))
            return candidate;
    }
    return std::nullopt;
}

bool isCsoundHelpFile(const std::string& helpFile)
{
    return toUpperAscii(helpFile) == "CSOUND.HLP";
}

} // namespace morvane::framework
