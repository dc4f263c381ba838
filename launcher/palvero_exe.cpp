#include "palvero_exe.h"

#include "automation/dispatch_driver.h"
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

} // namespace

std::vector<std::string> commandLineWords(std::string_view commandLine)
{
    constexpr std::string_view separators = " \t\n\r";
    std::vector<std::string> words;
    std::size_t start = commandLine.find_first_not_of(separators);
    while (start != std::string_view::npos) {
        const std::size_t end = commandLine.find_first_of(separators, start);
        words.emplace_back(commandLine.substr(start, end - start));
        start = commandLine.find_first_not_of(separators, end);
    }
    return words;
}

int runPalveroExe(const std::vector<std::string>& arguments)
{
    // Message boxes are windows when a display can be opened; the score
    // window makes the same check for itself.
    if (framework::ensureApplication())
        framework::useProgramIcon("palvero");

    std::string commandLine;
    for (const std::string& argument : arguments)
        commandLine += argument + ' ';

    // A failed creation posts a quit request that nobody reads: the launcher
    // has no message loop and ends after its start-up anyway.
    client::CScoreDriver score;
    score.bind(ApplicationTitle);
    for (const std::string& word : commandLineWords(commandLine)) {
        try {
            const std::int32_t result = score.importFile(word);
            if (const auto failure = client::CScoreDriver::untoldArchiveFailure(word, result))
                reportFailure(*failure);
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
