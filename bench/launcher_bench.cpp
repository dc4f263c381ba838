// The launcher from its start to the score window shown and painted, with a
// 100,000-note Csound score on its command line. Runs in-process against the
// real score server library; the window is closed as soon as it has painted.

#include "framework/widgets/modal_runner.h"
#include "palvero_exe.h"

#include <QCoreApplication>
#include <QDialog>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

constexpr int Notes = 100'000;

fs::path writeScore(const fs::path& directory)
{
    const fs::path path = directory / "large.sco";
    std::ofstream out(path, std::ios::binary);
    out << "f 1 0 4096 10 1\r\n";
    for (int i = 0; i < Notes; ++i)
        out << "i " << 1 + i % 4 << ' ' << i * 0.01 << " 0.5 " << 6 + (i % 72) / 12.0 << ' '
            << 50 + i % 30 << " 0\r\n";
    return path;
}

void launcherToWindowShown(benchmark::State& state)
{
    const fs::path directory = fs::temp_directory_path() / "morvane-launcher-bench";
    fs::create_directories(directory);
    ::setenv("MORVANE_REGISTRY", (directory / "registry").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::string score = writeScore(directory).string();
    morvane::framework::ScopedModalRunner runner([](QDialog& window) {
        window.show();
        QCoreApplication::processEvents();
        return 2;
    });
    for (auto _ : state)
        morvane::launcher::runPalveroExe({score});
    fs::remove_all(directory);
}
BENCHMARK(launcherToWindowShown)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
