/*
 * X11 helpers over Qt's own xcb connection. Each public function does nothing, or returns zero or
 * empty, when the application is missing or not on X11. showEmptyTitleAsEmpty writes empty window
 * names, closeRequestAtoms and isCloseRequest recognise the window manager's close message, and
 * topmostRenderWindowAbove searches the window stacking order. The close atoms are interned first
 * and then handed to each isCloseRequest call, which matches nothing while they are zero.
 */
#include "framework/widgets/x11_window.h"

#include "framework/render_window_arguments.h"

#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <xcb/xcb.h>

namespace morvane::framework {

namespace {

xcb_connection_t* x11Connection()
{
    // Null when no GUI application exists or when its platform is not X11.
    auto* application = qGuiApp;
    if (application == nullptr)
        return nullptr;
    auto* x11 = application->nativeInterface<QNativeInterface::QX11Application>();
    return x11 == nullptr ? nullptr : x11->connection();
}

// Blocks for the server's reply; with only_if_exists 0 the atom is created if absent. Returns
// XCB_ATOM_NONE when no reply comes. The reply is allocated by xcb and released with free.
xcb_atom_t atomNamed(xcb_connection_t* connection, std::string_view name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data());
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (reply == nullptr)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

// Lets unique_ptr release xcb replies with free.
struct FreeReply
{
    void operator()(xcb_get_property_reply_t* reply) const { std::free(reply); }
};
using PropertyReply = std::unique_ptr<xcb_get_property_reply_t, FreeReply>;

// Enough for every window a display holds.
constexpr std::uint32_t MostWords = 1U << 16;

// Reads without deleting the property, up to MostWords 32-bit words. The result is null on error,
// and callers check the reply's format before using its value.
PropertyReply property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name,
                       xcb_atom_t type)
{
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, window, name, type, 0, MostWords);
    return PropertyReply(xcb_get_property_reply(connection, cookie, nullptr));
}

std::vector<xcb_window_t> windowList(xcb_connection_t* connection, xcb_window_t window,
                                     xcb_atom_t name)
{
    const PropertyReply reply = property(connection, window, name, XCB_ATOM_WINDOW);
    // Window lists are 32-bit values; anything else counts as an empty list.
    if (reply == nullptr || reply->format != 32)
        return {};
    const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    // The value length is in bytes, so dividing by the 4-byte window id gives the count.
    const auto count =
        static_cast<std::size_t>(xcb_get_property_value_length(reply.get())) / sizeof(xcb_window_t);
    return std::vector<xcb_window_t>(ids, ids + count);
}

// Whether WM_CLASS names the render window program as the window's instance.
bool isRenderWindow(xcb_connection_t* connection, xcb_window_t window)
{
    // WM_CLASS holds the instance name and then the class name, each ended by a null byte.
    const PropertyReply reply = property(connection, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
    if (reply == nullptr || reply->format != 8)
        return false;
    const auto* text = static_cast<const char*>(xcb_get_property_value(reply.get()));
    const auto length = static_cast<std::size_t>(xcb_get_property_value_length(reply.get()));
    // strnlen stops at the first null so only the instance is compared, and stays within the value
    // if no null follows.
    const std::string_view instance(text, ::strnlen(text, length));
    return instance == RenderWindowProgramName;
}

// The root of the window's screen, read from its geometry; XCB_WINDOW_NONE when the request fails.
xcb_window_t rootOf(xcb_connection_t* connection, xcb_window_t window)
{
    xcb_get_geometry_reply_t* reply =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    if (reply == nullptr)
        return XCB_WINDOW_NONE;
    const xcb_window_t root = reply->root;
    std::free(reply);
    return root;
}

} // namespace

// When the title is empty, both the EWMH name and the older WM_NAME are replaced with zero-length
// values.
void showEmptyTitleAsEmpty(QWidget& window)
{
    xcb_connection_t* connection = x11Connection();
    if (connection == nullptr || !window.windowTitle().isEmpty())
        return;
    const auto id = static_cast<xcb_window_t>(window.winId());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id,
                        atomNamed(connection, "_NET_WM_NAME"), atomNamed(connection, "UTF8_STRING"),
                        8, 0, nullptr);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        0, nullptr);
    // No reply is awaited, so the requests are flushed to reach the server now.
    xcb_flush(connection);
}

CloseRequestAtoms closeRequestAtoms()
{
    xcb_connection_t* connection = x11Connection();
    if (connection == nullptr)
        return {};
    return {atomNamed(connection, "WM_PROTOCOLS"), atomNamed(connection, "WM_DELETE_WINDOW")};
}

bool isCloseRequest(const QByteArray& eventType, const void* message,
                    const CloseRequestAtoms& atoms)
{
    // Qt passes xcb events with this type name; the zero atoms returned off X11 match nothing
    // here.
    if (eventType != "xcb_generic_event_t" || message == nullptr || atoms.protocols == 0)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The window manager sends the request, which sets the top bit.
    if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    // A WM_PROTOCOLS message whose first 32-bit word names WM_DELETE_WINDOW.
    return client->format == 32 && client->type == atoms.protocols &&
           client->data.data32[0] == atoms.deleteWindow;
}

// Returns the first window, from the top of the stacking order, that is transient for exactly one
// of the owners and whose WM_CLASS instance names the render window program. Returns 0 when there
// is none.
std::uint64_t topmostRenderWindowAbove(const std::vector<std::uint64_t>& owners)
{
    xcb_connection_t* connection = x11Connection();
    if (connection == nullptr || owners.empty())
        return 0;
    // Only the first owner's screen is searched.
    const xcb_window_t root = rootOf(connection, static_cast<xcb_window_t>(owners.front()));
    if (root == XCB_WINDOW_NONE)
        return 0;
    // Bottom to top.
    const std::vector<xcb_window_t> stacking =
        windowList(connection, root, atomNamed(connection, "_NET_CLIENT_LIST_STACKING"));
    // Reverse iteration visits the list from the top down, so the first match is the topmost.
    for (auto window = stacking.rbegin(); window != stacking.rend(); ++window) {
        const std::vector<xcb_window_t> above =
            windowList(connection, *window, XCB_ATOM_WM_TRANSIENT_FOR);
        // WM_TRANSIENT_FOR must name a single window, and that window must be one of the owners.
        if (above.size() == 1 &&
            std::find(owners.begin(), owners.end(), std::uint64_t{above.front()}) != owners.end() &&
            isRenderWindow(connection, *window))
            return *window;
    }
    return 0;
}

} // namespace morvane::framework
