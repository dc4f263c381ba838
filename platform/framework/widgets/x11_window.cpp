#include "framework/widgets/x11_window.h"

#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <string_view>
#include <xcb/xcb.h>

namespace morvane::framework {

namespace {

xcb_connection_t* x11Connection()
{
    auto* application = qGuiApp;
    if (application == nullptr)
        return nullptr;
    auto* x11 = application->nativeInterface<QNativeInterface::QX11Application>();
    return x11 == nullptr ? nullptr : x11->connection();
}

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

} // namespace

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
    if (eventType != "xcb_generic_event_t" || message == nullptr || atoms.protocols == 0)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The window manager sends the request, which sets the top bit.
    if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    return client->format == 32 && client->type == atoms.protocols &&
           client->data.data32[0] == atoms.deleteWindow;
}

} // namespace morvane::framework
