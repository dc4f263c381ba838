/*
 * Tests the bridge's IconWindow inside the Qt application from ensureApplication. The window keeps
 * its title and program icon and stays minimized even when asked to show normally. Closing it, by
 * close() or by a window manager close request arriving as an xcb client message, sets both done
 * and abort in the BridgeFlags it shares. The second test delivers the native events from inside a
 * running modal dialog, so the request must be honoured while a modal loop is active.
 */
#include "framework/widgets/application.h"
#include "framework/widgets/modal_runner.h"
#include "framework/widgets/program_icon.h"
#include "icon_window.h"

#include <QDialog>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

using namespace morvane;
using namespace morvane::tolvane;

TEST(TolvaneIconWindow, StaysAnIconAndClosingItStopsTheBridge)
{
    ASSERT_NE(framework::ensureApplication(), nullptr);
    BridgeFlags flags;
    IconWindow icon("Tolvane(link-1)", flags);
    icon.showMinimized();
    EXPECT_EQ(icon.windowTitle(), "Tolvane(link-1)");
    const QImage image = framework::programIcon("tolvane").pixmap(16, 16).toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(icon.windowIcon().pixmap(16, 16).toImage(), image);
    EXPECT_TRUE(icon.windowState() & Qt::WindowMinimized);

    icon.showNormal();
    // showNormal does not lift the minimized state, and done stays false until the window is
    // closed.
    EXPECT_TRUE(icon.windowState() & Qt::WindowMinimized) << "it cannot be restored";
    EXPECT_FALSE(flags.done);

    EXPECT_TRUE(icon.close());
    EXPECT_TRUE(flags.done);
    EXPECT_TRUE(flags.abort);
}

namespace {

// The icon window, with its native events open to the test.
class NativeIconWindow : public IconWindow
{
public:
    using IconWindow::IconWindow;
    using IconWindow::nativeEvent;
};

// Fixed values replace the atoms the window would otherwise use; in the cases below, 10 is the
// message type and 20 is the protocol.
constexpr framework::CloseRequestAtoms Atoms{.protocols = 10, .deleteWindow = 20};

// format 32 makes data32 the meaningful payload; data32[0] carries the protocol atom.
xcb_client_message_event_t clientMessage(std::uint8_t responseType, std::uint32_t type,
                                         std::uint32_t protocol)
{
    xcb_client_message_event_t event{};
    event.response_type = responseType;
    event.format = 32;
    event.type = type;
    event.data.data32[0] = protocol;
    return event;
}

} // namespace

TEST(TolvaneIconWindow, TheWindowManagersCloseRequestStopsTheBridgeAlsoUnderAModalWindow)
{
    ASSERT_NE(framework::ensureApplication(), nullptr);
    const struct
    {
        const char* what;
        xcb_client_message_event_t event;
        bool closes;
    } cases[] = {
        {"close request", clientMessage(XCB_CLIENT_MESSAGE, 10, 20), true},
        {"sent by the window manager", clientMessage(0x80 | XCB_CLIENT_MESSAGE, 10, 20), true},
        {"another protocol", clientMessage(XCB_CLIENT_MESSAGE, 10, 30), false},
        {"another message", clientMessage(XCB_CLIENT_MESSAGE, 11, 20), false},
        {"another event", clientMessage(XCB_PROPERTY_NOTIFY, 10, 20), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BridgeFlags flags;
        NativeIconWindow icon("Tolvane(link-1)", flags, Atoms);
        icon.showMinimized();
        bool handled = false;
        // The request arrives while a modal window runs.
        const framework::ScopedModalRunner modal([&](QDialog& dialog) {
            qintptr result = 0;
            auto event = c.event;
            handled = icon.nativeEvent("xcb_generic_event_t", &event, &result);
            return dialog.result();
        });
        QDialog score;
        framework::runModal(score);
        EXPECT_EQ(handled, c.closes);
        EXPECT_EQ(flags.done, c.closes);
        EXPECT_EQ(flags.abort, c.closes);
        // A window that honours the request is hidden; the others stay visible with their flags
        // untouched.
        EXPECT_EQ(icon.isVisible(), !c.closes);
    }
}
