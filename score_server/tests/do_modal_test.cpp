#include "automation/ref.h"
#include "framework/widgets/application.h"
#include "framework/widgets/modal_runner.h"
#include "score.h"
#include "window/main_dialog.h"

#include <QCloseEvent>
#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>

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

} // namespace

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
