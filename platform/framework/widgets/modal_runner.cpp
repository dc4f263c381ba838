#include "framework/widgets/modal_runner.h"

#include "framework/quit_request.h"
#include "framework/ui_services_interface.h"
#include "framework/widgets/utf8_text.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <cstdio>
#include <utility>

namespace morvane::framework {

namespace {

ModalRunner& installedRunner()
{
    static ModalRunner runner;
    return runner;
}

// The offscreen and minimal platforms show nothing to anybody.
bool nobodyCanAnswer()
{
    const QString platform = QApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

// Dismisses a dialog that nobody can see, as the Escape key would; a message
// box's text goes to standard error so that it is not lost.
int dismiss(QDialog& dialog)
{
    if (const auto* box = qobject_cast<QMessageBox*>(&dialog)) {
        std::fprintf(stderr, "%s: %s\n", fromQString(box->windowTitle()).c_str(),
                     fromQString(box->text()).c_str());
        std::fflush(stderr);
    }
    dialog.reject();
    return dialog.result();
}

} // namespace

int runModal(QDialog& dialog)
{
    // The window the user worked in takes the keyboard back when the dialog
    // ends, rather than whichever window the window manager falls back on:
    // a key pressed at once goes there.
    const QPointer<QWidget> previous = QApplication::activeWindow();
    const auto giveKeyboardBack = qScopeGuard([&previous, &dialog] {
        if (previous != nullptr && previous != &dialog && previous->isVisible())
            previous->activateWindow();
    });
    // A copy, so that a runner may install another one while it runs.
    const ModalRunner runner = installedRunner();
    if (runner)
        return runner(dialog);
    return nobodyCanAnswer() ? dismiss(dialog) : dialog.exec();
}

int runMainDialog(QDialog& dialog)
{
    if (takeQuitRequest())
        return IdCancel;
    return runModal(dialog);
}

ScopedModalRunner::ScopedModalRunner(ModalRunner runner)
    : m_previous(std::exchange(installedRunner(), std::move(runner)))
{
}

ScopedModalRunner::~ScopedModalRunner()
{
    installedRunner() = std::move(m_previous);
}

} // namespace morvane::framework
