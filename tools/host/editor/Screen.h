#pragma once

#include <cstdint>
#include <memory>
#include <vector>

/** What the host asks of the window system directly: a display to show windows
    on, what a window shows and a click into it. Kept apart from the framework's
    headers, whose names the system's headers would redefine; windows are the
    framework's native window handles. One implementation per window system:
    Screen.cpp (X11) and windows/Screen.cpp (GDI). */
namespace zarvek::host::screen
{
/** Whatever windows need to be shown, kept while it lives: on X, a private Xvfb
    started before the framework looks for a display when none answers, else the
    atoms a window manager would make on the display that does. */
class Display
{
public:
    virtual ~Display() = default;
};

/** Throws std::runtime_error when no display can be had. */
std::unique_ptr<Display> openDisplay();

/** A window's picture as the screen shows it, child windows included: opaque
    0xAARRGGBB pixels, row by row. */
struct Pixels
{
    int width = 0, height = 0;
    std::vector<std::uint32_t> argb;

    bool operator== (const Pixels& other) const
    {
        return width == other.width && height == other.height && argb == other.argb;
    }
};

/** Throws std::runtime_error when the window cannot be read. */
Pixels grabWindow (void* window);

/** A left click at a point of the window, sent to the innermost window under it
    as a user's click would arrive. */
void click (void* window, int x, int y);
} // namespace zarvek::host::screen
