#include "framework/widgets/application.h"
#include "framework/widgets/modal_runner.h"

#include <QApplication>
#include <QDialog>
#include <gtest/gtest.h>

namespace morvane::framework {
namespace {

void activate(QWidget& window)
{
    window.show();
    window.activateWindow();
    QCoreApplication::processEvents();
}

// A key pressed right after a dialog goes to the window the user worked in,
// not to whatever window the window manager falls back on.
TEST(ModalRunner, TheWindowActiveBeforeADialogIsActiveAgainAfterIt)
{
    ASSERT_NE(ensureApplication(), nullptr);
    QDialog window;
    QWidget elsewhere;
    activate(window);
    ASSERT_EQ(QApplication::activeWindow(), &window);

    QDialog dialog(&window);
    const ScopedModalRunner runner([&elsewhere](QDialog& shown) {
        activate(shown);
        shown.hide();
        // The window manager activates another window once the dialog is gone.
        activate(elsewhere);
        return static_cast<int>(QDialog::Accepted);
    });
    EXPECT_EQ(runModal(dialog), QDialog::Accepted);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &window);
}

} // namespace
} // namespace morvane::framework
