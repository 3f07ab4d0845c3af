#pragma once

namespace zarvek
{
/** The window flags of the kit's menus and lists: no drop shadow. The
    framework draws a menu's shadow in four windows of their own, taken down as
    the menu opens; a window system that waits for a window manager to release
    each window it hides (Wine without one waits two seconds a window) leaves
    the menu on screen for seconds with nothing picked. */
inline constexpr int menuWindowFlags = 0;
} // namespace zarvek
