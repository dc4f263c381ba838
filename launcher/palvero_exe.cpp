#include "palvero_exe.h"

#include "automation/dispatch_driver.h"
#include "framework/path_names.h"
#include "framework/ui_services.h"
#include "framework/widgets/application.h"
#include "framework/widgets/program_icon.h"
#include "score_driver.h"

namespace morvane::launcher {

namespace {

void reportFailure(const std::string& text)
{
    framework::uiServices().messageBox(text, ApplicationTitle, framework::MessageBoxButtons::Ok,
                                       framework::MessageBoxIcon::Stop);
}

// Whether Import takes the path for an archive: by its extension, in any case.
bool isArchive(const std::string& path)
{
    return framework::upperExtension(path) == ".OSC";
}

} // namespace

int runPalveroExe(const std::vector<std::string>& arguments)
{
    // Message boxes are windows when a display can be opened; the score
    // window makes the same check for itself.
    if (framework::ensureApplication())
        framework::useProgramIcon("palvero");

    // A failed creation posts a quit request that nobody reads: the launcher
    // has no message loop and ends after its start-up anyway.
    client::CScoreDriver score;
    score.bind(ApplicationTitle);
    // The system hands over each path whole, blanks and all. An archive that
    // loads replaces the whole score, its stored file name included: the name
    // it was once written under, which may be another file by now. The score
    // takes the path it was opened from instead, so that the window names
    // that file and Save writes back to it.
    for (const std::string& path : arguments) {
        try {
            const std::int32_t result = score.importFile(path);
            if (const auto failure = client::CScoreDriver::untoldArchiveFailure(path, result))
                reportFailure(*failure);
            else if (result == 0 && isArchive(path))
                score.setFilename(framework::absolutePath(path));
        } catch (const automation::DispatchException& failure) {
            reportFailure(failure.description());
        }
    }
    try {
        score.doModal();
    } catch (const automation::DispatchException& failure) {
        reportFailure(failure.description());
    }
    return 0;
}

} // namespace morvane::launcher
