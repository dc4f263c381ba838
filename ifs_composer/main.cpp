// Vesk, the IFS composer. Run without arguments it shows its main window.
//
//   Vesk --iterate-steps COUNT FILE
//
// opens the parameter file FILE (or imports it when it is a Fractint
// ".ifs" file), runs the iteration of the main window for COUNT steps with
// the plot on, prints the rate in steps per second and ends.
#include "framework/number_text.h"
#include "framework/path_names.h"
#include "framework/ui_services.h"
#include "framework/widgets/program_icon.h"
#include "framework/widgets/qt_ui_services.h"
#include "ifs_composer/forms/form_main.h"
#include "ifs_composer/model/class_vesk.h"

#include <QApplication>
#include <chrono>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

using morvane::vesk::FormMain;

struct Measurement
{
    std::uint64_t steps = 0;
    std::string file;
};

// The measurement the command line asks for; nothing for a plain start. The
// file keeps the bytes it was named with. Throws std::invalid_argument for a
// command line it does not understand.
std::optional<Measurement> measurementFrom(const std::vector<std::string>& arguments)
{
    if (arguments.size() <= 1) {
        return std::nullopt;
    }
    const std::optional<std::int32_t> steps =
        arguments.size() == 4 && arguments[1] == "--iterate-steps"
            ? morvane::framework::parseInt32(arguments[2])
            : std::nullopt;
    if (!steps || *steps < 1) {
        throw std::invalid_argument("usage: Vesk [--iterate-steps COUNT FILE]");
    }
    return Measurement{.steps = static_cast<std::uint64_t>(*steps), .file = arguments[3]};
}

int measure(FormMain& window, const Measurement& measurement)
{
    morvane::vesk::ClassVesk& vesk = window.vesk();
    const bool imported = morvane::framework::upperExtension(measurement.file) == ".IFS";
    const std::int32_t failure =
        imported ? vesk.fileImport(measurement.file) : vesk.fileOpen(measurement.file);
    if (failure != 0) {
        return 1;
    }
    QCoreApplication::processEvents();
    const auto start = std::chrono::steady_clock::now();
    const std::uint64_t steps = window.iterateSystem(measurement.steps);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    std::cout << "Iterated " << steps << " steps in "
              << morvane::framework::formatFixed(elapsed.count(), 3) << " s: "
              << morvane::framework::formatFixed(static_cast<double>(steps) / elapsed.count(), 0)
              << " steps per second\n";
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    morvane::framework::useProgramIcon("vesk");
    std::optional<Measurement> measurement;
    try {
        // What Qt took for itself is gone from argv by now.
        measurement = measurementFrom(std::vector<std::string>(argv, argv + argc));
    } catch (const std::invalid_argument& error) {
        std::cerr << error.what() << '\n';
        return 2;
    }
    // A measurement reports failures on standard error rather than waiting
    // for someone to close a message box.
    static morvane::framework::QtUiServices services;
    if (!measurement) {
        morvane::framework::setUiServices(&services);
    }

    FormMain window;
    window.show();
    if (measurement) {
        return measure(window, *measurement);
    }
    return QApplication::exec();
}
