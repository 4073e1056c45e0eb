/*
 * Asks the X server whether a window is viewable and which of several windows lies under the
 * pointer, waiting for each reply. Both questions share one private xcb connection, opened on
 * first use, and each request collects and frees its own error. The pointer search narrows the
 * windows by area and viewability, and walks up the window tree only when more than one is left.
 */
#include "platform/NativeWindowState.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
struct ConnectionCloser
{
    void operator() (xcb_connection_t* connection) const noexcept { xcb_disconnect (connection); }
};

template <typename Reply>
struct ReplyDeleter
{
    void operator() (Reply* reply) const noexcept { std::free (reply); }
};
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, ReplyDeleter<Reply>>;

xcb_connection_t* getConnection()
{
    // The static is initialised once, so a failed attempt leaves null for the rest of the process
    // and is not repeated.
    static const std::unique_ptr<xcb_connection_t, ConnectionCloser> connection = []
    {
        std::unique_ptr<xcb_connection_t, ConnectionCloser> opened (xcb_connect (nullptr, nullptr));
        // xcb_connect returns an object even when it fails, so the error state must be checked
        // too; reset() then disconnects, which also frees the failed object.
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
    // Handle 0 is answered before the display is tried, so it counts as off screen even where no
    // display answers.
    if (window == 0)
        return false;

    auto* connection = getConnection();
    if (connection == nullptr || xcb_connection_has_error (connection) != 0)
        return true;

    xcb_generic_error_t* error = nullptr;
    auto* reply = xcb_get_window_attributes_reply (connection, xcb_get_window_attributes (connection, window), &error);
    // A mapped window below an unmapped ancestor reports "unviewable", so this one comparison
    // covers the ancestors without walking the tree.
    const auto onScreen = reply != nullptr && error == nullptr && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free (reply);
    std::free (error);
    return onScreen;
}

namespace
{
/** The window's top-level ancestor (the root's child it lies in), or 0 when the window is gone. */
xcb_window_t findTopLevel (xcb_connection_t* connection, xcb_window_t window)
{
    // The depth limit bounds the round trips, one for each level; a window nested deeper gives 0,
    // like one that is gone.
    for (int depth = 0; depth < 64 && window != 0; ++depth)
    {
        xcb_generic_error_t* error = nullptr;
        const ReplyPtr<xcb_query_tree_reply_t> tree (
            xcb_query_tree_reply (connection, xcb_query_tree (connection, window), &error));
        std::free (error);
        if (tree == nullptr)
            return 0;
        if (tree->parent == tree->root || tree->parent == 0)
            return window;
        window = tree->parent;
    }
    return 0;
}
} // namespace

int platform::findNativeWindowUnderPointer (const std::vector<void*>& nativeHandles)
{
    auto* connection = getConnection();
    if (connection == nullptr || xcb_connection_has_error (connection) != 0 || nativeHandles.empty())
        return -1;

    const auto screens = xcb_setup_roots_iterator (xcb_get_setup (connection));
    if (screens.rem == 0)
        return -1;
    const auto root = screens.data->root;
    xcb_generic_error_t* error = nullptr;
    const ReplyPtr<xcb_query_pointer_reply_t> pointer (
        xcb_query_pointer_reply (connection, xcb_query_pointer (connection, root), &error));
    std::free (error);
    if (pointer == nullptr || pointer->same_screen == 0)
        return -1;

    std::vector<int> holding;
    for (size_t i = 0; i < nativeHandles.size(); ++i)
    {
        const auto window = (xcb_window_t) (std::uintptr_t) nativeHandles[i];
        error = nullptr;
        const ReplyPtr<xcb_get_geometry_reply_t> geometry (
            xcb_get_geometry_reply (connection, xcb_get_geometry (connection, window), &error));
        std::free (error);
        error = nullptr;
        const ReplyPtr<xcb_translate_coordinates_reply_t> origin (xcb_translate_coordinates_reply (
            connection, xcb_translate_coordinates (connection, window, root, 0, 0), &error));
        std::free (error);
        if (geometry == nullptr || origin == nullptr)
            continue;
        // Both positions are relative to the root: a pointer at 500 and a window origin at 450
        // give x = 50, inside a width of 100, which covers 0 to 99.
        const auto x = pointer->root_x - origin->dst_x;
        const auto y = pointer->root_y - origin->dst_y;
        if (x >= 0 && y >= 0 && x < geometry->width && y < geometry->height &&
            isNativeWindowOnScreen (nativeHandles[i]))
            holding.push_back ((int) i);
    }

    if (holding.size() <= 1)
        return holding.empty() ? -1 : holding.front();
    // Windows on top of each other: the one inside the top-level window the pointer is over.
    for (auto index : holding)
        if (findTopLevel (connection, (xcb_window_t) (std::uintptr_t) nativeHandles[(size_t) index]) == pointer->child)
            return index;
    // No candidate's top-level window is the root's child under the pointer, so the first in the
    // caller's order is taken.
    return holding.front();
}
