#pragma once

struct _XDisplay;

namespace zarvek::xvfb
{
/** Makes the atoms that the framework only looks up, never creates (a window manager
    makes them): on a display without one, the framework passes None for them to the
    server and its window is refused with BadAtom. A server keeps them until it resets,
    which one started without -noreset (as xvfb-run starts it) does when its last client
    leaves: keep the connection open while windows are shown. */
void internWindowManagerAtoms (_XDisplay* display);
} // namespace zarvek::xvfb
