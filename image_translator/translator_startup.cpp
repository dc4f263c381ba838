#include "translator_startup.h"

#include "application_title.h"
#include "automation/automation_switches.h"
#include "framework/widgets/application.h"
#include "framework/widgets/modal_runner.h"
#include "framework/widgets/program_icon.h"
#include "score_driver.h"
#include "translator_dialog.h"

#include <iostream>

namespace morvane::glimvarn {

int runGlimvarn(const std::vector<std::string>& arguments)
{
    if (!framework::ensureApplication()) {
        std::cerr << "Glimvarn: no display to show its window on\n";
        return 1;
    }
    framework::useProgramIcon("glimvarn");
    // A failed creation has shown its message and posted a quit request,
    // which closes the dialog as soon as it opens.
    client::CScoreDriver score;
    score.bind(ApplicationTitle);
    if (automation::startedForAutomation(arguments))
        return 0;
    CTranslatorDlg dialog(score);
    framework::runMainDialog(dialog);
    return 0;
}

} // namespace morvane::glimvarn
