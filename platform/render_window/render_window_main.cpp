// morvane-render: runs one Csound render in a window that shows Csound's
// output as it comes and lets the user stop the render.

#include "framework/render_window_arguments.h"
#include "framework/widgets/display_check.h"
#include "render_window.h"

#include <QApplication>
#include <iostream>
#include <unistd.h>

namespace {

constexpr const char* Usage =
    "usage: morvane-render [--sound-file FILE] [--lock-descriptor N] -- PROGRAM [ARGUMENT...]\n";

// Without a display the program runs in this process's place, its output on
// standard error, and keeps the inherited lock.
[[noreturn]] void runWithoutWindow(std::vector<std::string> command)
{
    std::vector<char*> argv;
    for (std::string& argument : command)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    ::execv(argv[0], argv.data());
    std::cerr << "morvane-render: cannot run " << command[0] << "\n";
    ::_exit(127);
}

} // namespace

int main(int argc, char** argv)
{
    const std::optional<morvane::framework::RenderWindowRequest> request =
        morvane::framework::parseRenderWindowArguments(
            std::vector<std::string>(argv + 1, argv + argc));
    if (!request) {
        std::cerr << Usage;
        return 2;
    }
    if (!morvane::framework::displayCanBeOpened())
        runWithoutWindow(request->command);

    // Qt sees no argument of the render's: it would take some for its own.
    int qtArgumentCount = 1;
    QApplication application(qtArgumentCount, argv);
    application.setQuitOnLastWindowClosed(false);
    morvane::render_window::RenderWindow window(*request);
    QObject::connect(&window, &morvane::render_window::RenderWindow::finished, &application,
                     &QApplication::quit);
    window.start();
    return application.exec();
}
