// Tolvane: the program the computer-algebra host starts to reach scores. It
// shows an icon window named after itself and its link, installs its
// external functions on the link named by its command line and answers
// their calls until the host or the user ends it.

#include "automation/automation_switches.h"
#include "framework/quit_request.h"
#include "framework/ui_services.h"
#include "framework/widgets/application.h"
#include "framework/widgets/program_icon.h"
#include "framework/widgets/utf8_text.h"
#include "icon_window.h"
#include "mathlink/link_arguments.h"
#include "model/icon_title.h"
#include "model/link_service.h"
#include "model/score_handle_functions.h"

#include <QApplication>

using namespace morvane;
using namespace morvane::tolvane;

int main(int argc, char** argv)
{
    // Started by the automation services, which have no objects of this
    // program to ask for.
    if (automation::startedForAutomation(std::vector<std::string>(argv + 1, argv + argc)))
        return 0;
    // Without a display there is no icon window, and without it no link.
    if (framework::ensureApplication() == nullptr)
        return 0;
    framework::useProgramIcon("tolvane");

    BridgeFlags flags;
    const std::string title =
        programTitle(framework::fromQString(QCoreApplication::applicationFilePath()));
    IconWindow icon(framework::toQString(title), flags);
    icon.showMinimized();

    const std::vector<std::string> words =
        mathlink::commandLineWords(std::span<const char* const>(argv + 1, argc - 1));
    ScoreHandleFunctions functions;
    serveLink(
        words, flags,
        [&functions](std::size_t index, const std::vector<ArgumentValue>& arguments) {
            return callScoreFunction(functions, index, arguments);
        },
        [&flags] {
            QCoreApplication::processEvents();
            // A quit request from a failed score creation has no effect here.
            framework::takeQuitRequest();
            return flags.done;
        },
        [&icon, &title](const std::string& linkName) {
            icon.setWindowTitle(framework::toQString(titleWithLinkName(title, linkName)));
        });
    return 0;
}
