/*
 * Tests ensureApplication. With no display, or one it cannot reach, it makes no application;
 * otherwise it makes one QApplication, keeps the numeric locale at C, and installs QtUiServices
 * unless a test already installed services. The no-application cases run in a fresh child process,
 * because a process holds at most one application and this one may already have it.
 */
#include "framework/tests/scoped_environment.h"
#include "framework/ui_services.h"
#include "framework/widgets/application.h"
#include "framework/widgets/qt_ui_services.h"

#include <QApplication>
#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>

namespace morvane::framework {
namespace {

using test_support::ScopedEnvironment;

bool qtServicesInForce()
{
    return dynamic_cast<QtUiServices*>(&uiServices()) != nullptr;
}

// Runs in a child process that has no application yet: the death test style
// "threadsafe" starts the test program afresh for it.
void expectNoApplicationWith(const char* platform, const char* display)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits 0 only when neither a returned application nor a global instance exists; the
    // empty pattern accepts any output.
    EXPECT_EXIT(
        {
            if (platform != nullptr)
                ::setenv("QT_QPA_PLATFORM", platform, 1);
            else
                ::unsetenv("QT_QPA_PLATFORM");
            if (display != nullptr)
                ::setenv("DISPLAY", display, 1);
            else
                ::unsetenv("DISPLAY");
            ::unsetenv("WAYLAND_DISPLAY");
            std::exit(
                ensureApplication() == nullptr && QCoreApplication::instance() == nullptr ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(EnsureApplication, WithoutAnyDisplayGivesNoApplication)
{
    expectNoApplicationWith(nullptr, nullptr);
}

TEST(EnsureApplication, APlatformThatCannotConnectGivesNoApplication)
{
    // The X11 plugin finds no server on this display and would abort the process.
    expectNoApplicationWith("xcb", ":97531");
}

TEST(EnsureApplication, CreatesOneApplicationKeepsTheLocaleAndInstallsQtServices)
{
    // The application is made at most once per process, so this test can only run while none
    // exists yet.
    if (QCoreApplication::instance() != nullptr)
        GTEST_SKIP() << "an earlier test in this process made the application";
    const ScopedEnvironment language("LC_ALL", "de_DE.UTF-8");
    std::setlocale(LC_ALL, "C");
    // Clearing the services first lets the check below see that ensureApplication installed
    // QtUiServices itself.
    setUiServices(nullptr);

    QApplication* application = ensureApplication();
    ASSERT_NE(application, nullptr);
    // A second call returns the same application instead of making another.
    EXPECT_EQ(ensureApplication(), application);
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    EXPECT_TRUE(qtServicesInForce());
    setUiServices(nullptr);
}

TEST(EnsureApplication, LeavesServicesATestInstalled)
{
    RecordingUiServices recorder;
    const ScopedUiServices install(recorder);
    ASSERT_NE(ensureApplication(), nullptr);
    EXPECT_EQ(&uiServices(), &recorder);
}

} // namespace
} // namespace morvane::framework
