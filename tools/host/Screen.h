#pragma once

#include <cstdint>
#include <vector>

/** What the host asks of the X server directly: whether a display answers, what
    a window shows and a click into it. Kept apart from the framework's headers,
    whose names the X headers would redefine; windows are X window ids. */
namespace zarvek::host::x11
{
/** True when $DISPLAY names a server that accepts a connection. */
bool displayAnswers();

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
Pixels grabWindow (unsigned long window);

/** A left click at a point of the window, sent to the innermost window under it
    as a user's click would arrive. */
void click (unsigned long window, int x, int y);
} // namespace zarvek::host::x11
