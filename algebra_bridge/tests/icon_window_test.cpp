#include "framework/widgets/application.h"
#include "icon_window.h"

#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::tolvane;

TEST(TolvaneIconWindow, StaysAnIconAndClosingItStopsTheBridge)
{
    ASSERT_NE(framework::ensureApplication(), nullptr);
    BridgeFlags flags;
    IconWindow icon("Tolvane(link-1)", flags);
    icon.showMinimized();
    EXPECT_EQ(icon.windowTitle(), "Tolvane(link-1)");
    EXPECT_TRUE(icon.windowState() & Qt::WindowMinimized);

    icon.showNormal();
    EXPECT_TRUE(icon.windowState() & Qt::WindowMinimized) << "it cannot be restored";
    EXPECT_FALSE(flags.done);

    EXPECT_TRUE(icon.close());
    EXPECT_TRUE(flags.done);
    EXPECT_TRUE(flags.abort);
}
