#include "brevok_startup.h"

#include "automation/automation_switches.h"
#include "automation/local_server.h"
#include "automation/registry.h"
#include "automation/server_module.h"
#include "automation/server_registration.h"
#include "brevok_dialog.h"
#include "brevokic.h"
#include "framework/file_exception.h"
#include "framework/quit_request.h"
#include "framework/widgets/application.h"
#include "framework/widgets/modal_runner.h"
#include "framework/widgets/program_icon.h"

#include <iostream>

namespace morvane::brevok {

namespace {

// Serves "BREVOK.BREVOKIC" objects until the last one is released. A
// document whose score object could not be created has reported it; its
// quit request is dropped, since the server goes on serving its other
// objects and the document works without a score.
int serveAutomationClients()
{
    if (framework::ensureApplication())
        framework::useProgramIcon("brevok");
    automation::ServerModule module;
    automation::ObjectFactory factory(module, CBrevokic::ProgId, CBrevokic::ClassId, [] {
        auto* document = new CBrevokic;
        framework::takeQuitRequest();
        return document;
    });
    return automation::serveLocalServerClass(CBrevokic::ClassId, factory);
}

} // namespace

void registerBrevok(const std::string& programPath)
{
    try {
        automation::registerLocalServerClass(automation::Registry(), CBrevokic::ProgId,
                                             CBrevokic::ClassId, programPath);
    } catch (const framework::FileException&) {
    }
}

int runBrevok(const std::vector<std::string>& arguments, const std::string& programPath)
{
    if (automation::startedForAutomation(arguments))
        return serveAutomationClients();

    registerBrevok(programPath);
    if (!framework::ensureApplication()) {
        std::cerr << "Brevok: no display to show its window on\n";
        return 1;
    }
    framework::useProgramIcon("brevok");
    CBrevokDlg dialog(automation::Ref<CBrevokic>::share(new CBrevokic));
    framework::runMainDialog(dialog);
    return 0;
}

} // namespace morvane::brevok
