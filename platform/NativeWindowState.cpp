#include "platform/NativeWindowState.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace
{
struct ConnectionCloser
{
    void operator() (xcb_connection_t* connection) const noexcept { xcb_disconnect (connection); }
};

xcb_connection_t* getConnection()
{
    static const std::unique_ptr<xcb_connection_t, ConnectionCloser> connection = []
    {
        std::unique_ptr<xcb_connection_t, ConnectionCloser> opened (xcb_connect (nullptr, nullptr));
        if (opened != nullptr && xcb_connection_has_error (opened.get()) != 0)
            opened.reset();
        return opened;
    }();
    return connection.get();
}
} // namespace

bool platform::isNativeWindowOnScreen (void* nativeHandle)
{
    const auto window = (xcb_window_t) (std::uintptr_t) nativeHandle;
    if (window == 0)
        return false;

    auto* connection = getConnection();
    if (connection == nullptr || xcb_connection_has_error (connection) != 0)
        return true;

    xcb_generic_error_t* error = nullptr;
    auto* reply = xcb_get_window_attributes_reply (connection, xcb_get_window_attributes (connection, window), &error);
    const auto onScreen = reply != nullptr && error == nullptr && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free (reply);
    std::free (error);
    return onScreen;
}
