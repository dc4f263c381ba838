#include "palvero_exe.h"

#include "automation/dispatch_driver.h"
#include "framework/file_exception.h"
#include "framework/message_template.h"
#include "framework/path_names.h"
#include "framework/ui_services.h"
#include "framework/widgets/application.h"
#include "framework/widgets/program_icon.h"
#include "score_driver.h"
#include "score_file_types.h"

#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace morvane::launcher {

namespace {

void reportFailure(const std::string& text)
{
    framework::uiServices().messageBox(text, ApplicationTitle, framework::MessageBoxButtons::Ok,
                                       framework::MessageBoxIcon::Stop);
}

// The text dump's reader passes over a file that it cannot open without a
// word, and Import's result never tells of it: such a file is told of here
// before it is imported. Nothing is opened, so that a pipe is left to the
// reader.
std::optional<std::string> unreadableFileMessage(const std::string& path)
{
    struct stat status
    {
    };
    int error = 0;
    if (::stat(path.c_str(), &status) != 0)
        error = errno;
    else if (S_ISDIR(status.st_mode))
        error = EISDIR;
    else if (::access(path.c_str(), R_OK) != 0)
        error = errno;
    if (error == 0)
        return std::nullopt;
    return framework::fileExceptionFor(error, path).message();
}

// Imports one path into the score and tells the user of every failure:
// a file that no reader knows, and one that could not be read.
void importPath(client::CScoreDriver& score, const std::string& path)
{
    const palvero::ScoreFileType type = palvero::scoreFileTypeOf(path);
    if (!palvero::isReadScoreFileType(type)) {
        reportFailure(framework::fillMessageTemplate(palvero::UnreadTypeMessage, path));
        return;
    }
    if (type == palvero::ScoreFileType::TextDump) {
        if (const auto failure = unreadableFileMessage(path)) {
            reportFailure(*failure);
            return;
        }
    }
    const std::int32_t result = score.importFile(path);
    if (const auto failure = client::CScoreDriver::untoldImportFailure(path, result))
        reportFailure(*failure);
    else if (result == 0 && type == palvero::ScoreFileType::Archive)
        score.setFilename(framework::absolutePath(path));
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
    // that file and Save writes back to it; output file names derived from
    // the stored name follow, those the user chose stay.
    for (const std::string& path : arguments) {
        try {
            importPath(score, path);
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
