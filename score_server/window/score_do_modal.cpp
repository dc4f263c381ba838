/*
 * Shows the score's main window modally over the active window and returns its result; gives -1
 * when no application exists.
 */
#include "framework/widgets/application.h"
#include "framework/widgets/modal_runner.h"
#include "score.h"
#include "window/main_dialog.h"

#include <QApplication>

namespace morvane::palvero {

std::int32_t CScore::doModal()
{
    if (framework::ensureApplication() == nullptr)
        return -1;
    CMainDialog window(*this, QApplication::activeWindow());
    return framework::runModal(window);
}

} // namespace morvane::palvero
