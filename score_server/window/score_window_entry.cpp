#include "framework/widgets/application.h"
#include "framework/widgets/modal_runner.h"
#include "score.h"
#include "score_window_module.h"
#include "window/main_dialog.h"

#include <QApplication>

// The one entry point of the score window's library, which the score object
// loads when it first shows its window.

extern "C" __attribute__((visibility("default"))) std::int32_t
morvanePalveroShowScoreWindow(morvane::palvero::CScore& score)
{
    using namespace morvane;
    if (framework::ensureApplication() == nullptr)
        return -1;
    palvero::CMainDialog window(score, QApplication::activeWindow());
    return framework::runModal(window);
}
