/*
 * Has an X server create a fixed list of window-manager atoms over a connection the caller owns
 * and keeps.
 */
#include "tools/xvfb/WindowManagerAtoms.h"

#include <X11/Xlib.h>

#include <array>

namespace zarvek::xvfb
{
namespace
{
    constexpr std::array windowManagerAtoms {
        "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
        "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO",
        "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_SKIP_TASKBAR",
        "_NET_WM_STATE_ABOVE", "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_NET_WM_ALLOWED_ACTIONS",
        "_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_FULLSCREEN", "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_CLOSE",
        "_MOTIF_WM_HINTS", "_WIN_HINTS", "KWM_WIN_DECORATION", "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE",
    };
} // namespace

void internWindowManagerAtoms (_XDisplay* display)
{
    // False lets the server create a name it does not know yet; a known one keeps its atom, so a
    // repeated call changes nothing. The ids are dropped because only their existence matters.
    for (const char* atom : windowManagerAtoms)
        XInternAtom (display, atom, False);
    // Waits until the server has handled all requests sent.
    XSync (display, False);
}
} // namespace zarvek::xvfb
