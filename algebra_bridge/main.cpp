// Tolvane: the program the computer-algebra host starts to reach scores. It
// shows an icon window named after itself and its link, installs its
// external functions on the link named by its command line and answers
// their calls until the host or the user ends it.

#include "framework/quit_request.h"
#include "framework/ui_services.h"
#include "framework/widgets/application.h"
#include "framework/widgets/latin1.h"
#include "icon_window.h"
#include "mathlink/link_arguments.h"
#include "model/icon_title.h"
#include "model/link_service.h"
#include "model/score_handle_functions.h"

#include <QApplication>
#include <strings.h>

using namespace morvane;
using namespace morvane::tolvane;

namespace {

// "-Embedding", "/Automation" and the like: started by the automation
// services, which have no objects of this program to ask for.
bool hasAutomationSwitch(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        if ((word[0] == '-' || word[0] == '/') &&
            (::strcasecmp(word + 1, "Embedding") == 0 || ::strcasecmp(word + 1, "Automation") == 0))
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (hasAutomationSwitch(argc, argv))
        return 0;
    // Without a display there is no icon window, and without it no link.
    if (framework::ensureApplication() == nullptr)
        return 0;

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
