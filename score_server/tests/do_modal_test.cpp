#include "automation/ref.h"
#include "framework/widgets/application.h"
#include "framework/widgets/modal_runner.h"
#include "score.h"
#include "window/main_dialog.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

using namespace morvane;
using namespace morvane::palvero;

namespace {

// Shows the score window through DoModal and lets `play` end it.
int runWindow(const std::function<void(QDialog&)>& play)
{
    const framework::ScopedModalRunner runner([&](QDialog& dialog) {
        EXPECT_NE(qobject_cast<CMainDialog*>(&dialog), nullptr);
        EXPECT_EQ(dialog.windowTitle(), "Velmorak");
        EXPECT_TRUE(dialog.windowState() & Qt::WindowMaximized);
        dialog.show();
        play(dialog);
        return dialog.result();
    });
    const auto score = automation::Ref<CScore>::share(new CScore);
    score->noteAdd(1, 0, 1, 8, 60, 0);
    return score->doModal();
}

// Lets the last input be handled, then gives the window the activation back
// when no menu is open, as a desktop's window manager does once a menu
// closes; the offscreen platform would leave it with the closed menu.
void settle(QDialog& window)
{
    QApplication::processEvents();
    if (QApplication::activePopupWidget() == nullptr && QApplication::activeWindow() != &window) {
        window.activateWindow();
        QApplication::processEvents();
    }
}

using Step = std::function<void(QDialog&)>;

// A key as the keyboard sends it: to the open menu, else to the widget that
// has the focus.
Step press(Qt::Key key)
{
    return [key](QDialog&) {
        QWidget* target = QApplication::activePopupWidget();
        if (target == nullptr)
            target = QApplication::focusWidget();
        if (target == nullptr)
            target = QApplication::activeWindow();
        ASSERT_NE(target, nullptr);
        const Qt::KeyboardModifiers held = key == Qt::Key_Alt ? Qt::AltModifier : Qt::NoModifier;
        QTest::keyPress(target, key, held);
        QTest::keyRelease(target, key, Qt::NoModifier);
    };
}

void clickFileMenu(QDialog& window)
{
    auto* bar = window.findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(bar->actions()[0]).center());
}

// A click in the middle of the piano roll. An open menu holds the pointer,
// so it takes the click, and one outside it closes it.
void clickPianoRoll(QDialog& window)
{
    QWidget* view = window.childAt(window.width() / 2, window.height() / 2);
    ASSERT_NE(view, nullptr);
    const QPoint point = view->rect().center();
    if (QWidget* menu = QApplication::activePopupWidget())
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->mapFromGlobal(view->mapToGlobal(point)));
    else
        QTest::mouseClick(view, Qt::LeftButton, {}, point);
}

// Help › About Palvero..., whose dialog the user closes with Escape.
void openAndCloseAboutDialog(QDialog& window)
{
    const framework::ScopedModalRunner closeWithEscape([](QDialog& dialog) {
        dialog.show();
        settle(dialog);
        press(Qt::Key_Escape)(dialog);
        return dialog.result();
    });
    auto* about = window.findChild<QAction*>("32798");
    ASSERT_NE(about, nullptr);
    about->trigger();
}

} // namespace

// Whatever the user did with the menus, the dialogs and the display before,
// Escape ends the window with 2 and Enter with 1.
TEST(ScoreDoModal, EscapeAndEnterEndTheWindowAfterMenusAndDialogs)
{
    ASSERT_NE(framework::ensureApplication(), nullptr);
    const Step escape = press(Qt::Key_Escape);
    const Step alt = press(Qt::Key_Alt);
    const struct
    {
        const char* state;
        std::vector<Step> steps;
    } states[] = {
        {"at the start", {}},
        {"a menu opened and dismissed with Escape twice", {clickFileMenu, escape, escape}},
        {"a menu dismissed by a click in the display", {clickFileMenu, clickPianoRoll}},
        {"a menu opened and closed by its title", {clickFileMenu, clickFileMenu}},
        {"a menu dismissed with Escape, then a click", {clickFileMenu, escape, clickPianoRoll}},
        {"Alt, then Escape", {alt, escape}},
        {"Alt pressed twice", {alt, alt}},
        {"a menu opened and dismissed with Alt", {clickFileMenu, alt}},
        {"a dialog opened and closed", {openAndCloseAboutDialog}},
        {"a menu dismissed with Escape twice, then a dialog",
         {clickFileMenu, escape, escape, openAndCloseAboutDialog}},
        {"a click in the display", {clickPianoRoll}},
    };
    const struct
    {
        Qt::Key key;
        int result;
    } endings[] = {{Qt::Key_Escape, 2}, {Qt::Key_Return, 1}};
    for (const auto& entry : states) {
        for (const auto& ending : endings) {
            SCOPED_TRACE(std::string(entry.state) +
                         (ending.key == Qt::Key_Escape ? ", Escape" : ", Enter"));
            EXPECT_EQ(runWindow([&](QDialog& window) {
                          window.activateWindow();
                          settle(window);
                          for (const Step& step : entry.steps) {
                              step(window);
                              settle(window);
                          }
                          press(ending.key)(window);
                      }),
                      ending.result);
        }
    }
}

TEST(ScoreDoModal, EnterEndsWithOneEscapeAndTheCloseBoxWithTwo)
{
    ASSERT_NE(framework::ensureApplication(), nullptr);
    EXPECT_EQ(runWindow([](QDialog& window) { QTest::keyClick(&window, Qt::Key_Return); }), 1);
    EXPECT_EQ(runWindow([](QDialog& window) { QTest::keyClick(&window, Qt::Key_Enter); }), 1);
    EXPECT_EQ(runWindow([](QDialog& window) { QTest::keyClick(&window, Qt::Key_Escape); }), 2);
    EXPECT_EQ(runWindow([](QDialog& window) { window.close(); }), 2);
}

TEST(ScoreDoModal, WithoutADisplayReturnsMinusOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ::unsetenv("QT_QPA_PLATFORM");
            ::unsetenv("DISPLAY");
            ::unsetenv("WAYLAND_DISPLAY");
            const auto score = automation::Ref<CScore>::share(new CScore);
            std::exit(score->doModal() == -1 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
