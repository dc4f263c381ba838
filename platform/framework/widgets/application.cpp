#include "framework/widgets/application.h"

#include "framework/ui_services.h"
#include "framework/widgets/display_check.h"
#include "framework/widgets/qt_ui_services.h"

#include <QApplication>
#include <cerrno>
#include <clocale>
#include <string>

namespace morvane::framework {

namespace {

void installQtServicesOverConsole()
{
    static QtUiServices services;
    if (dynamic_cast<ConsoleUiServices*>(&uiServices()) != nullptr)
        setUiServices(&services);
}

QApplication* createApplication()
{
    // Qt keeps pointers to these for the life of the application.
    static int argc = 1;
    static char* argv[] = {program_invocation_name, nullptr};
    // Qt switches the process to the user's locale; the host has not asked for that.
    const std::string locale = std::setlocale(LC_ALL, nullptr);
    // Lives as long as the process: windows may be shown again at any later call.
    auto* application = new QApplication(argc, argv);
    std::setlocale(LC_ALL, locale.c_str());
    return application;
}

} // namespace

QApplication* ensureApplication()
{
    if (QCoreApplication* existing = QCoreApplication::instance()) {
        auto* application = qobject_cast<QApplication*>(existing);
        if (application != nullptr)
            installQtServicesOverConsole();
        return application;
    }
    if (!displayCanBeOpened())
        return nullptr;
    QApplication* application = createApplication();
    installQtServicesOverConsole();
    return application;
}

} // namespace morvane::framework
