/*
 * Reaches the X server through Xlib to supply a display, copy a window's pixels and send it a
 * click. openDisplay settles once which server the program uses, and its result has to be kept as
 * long as windows are shown. grabWindow and click share no state with it: each opens a connection
 * of its own, names the window by its server-wide id and closes the connection on return or throw.
 */
#include "tools/host/editor/Screen.h"
#include "tools/xvfb/WindowManagerAtoms.h"
#include "tools/xvfb/XvfbServer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>
#include <stdexcept>
#include <utility>

namespace zarvek::host::screen
{
namespace
{
    // The leading :: picks Xlib's Display; without it the name would mean this namespace's own
    // Display class.
    struct DisplayCloser
    {
        void operator() (::Display* display) const { XCloseDisplay (display); }
    };
    using Connection = std::unique_ptr<::Display, DisplayCloser>;

    // A null name makes Xlib read the DISPLAY variable. Failure throws, so callers use the
    // connection without testing it.
    Connection connect()
    {
        Connection display (XOpenDisplay (nullptr));
        if (display == nullptr)
            throw std::runtime_error ("cannot connect to the X display");
        return display;
    }

    // XDestroyImage is a macro and has no address to hand to unique_ptr, hence the wrapper. It
    // frees the pixel data along with the image.
    struct ImageDestroyer
    {
        void operator() (XImage* image) const { XDestroyImage (image); }
    };

    /** The 8-bit value of the channel a mask selects. */
    std::uint32_t channel (unsigned long pixel, unsigned long mask)
    {
        // A zero mask has no set bit, so the loop below would never find one.
        if (mask == 0)
            return 0;
        int shift = 0;
        while (((mask >> shift) & 1) == 0)
            ++shift;
        // Scales a field of any width to 0..255. A mask of 0xf800 gives shift 11 and largest 31,
        // so a field of 16 becomes 16 * 255 / 31 = 131 and 31 becomes 255; an 8-bit field stays as
        // it is.
        const unsigned long value = (pixel & mask) >> shift, largest = mask >> shift;
        return (std::uint32_t) (value * 255 / largest);
    }

    // x and y are relative to the target, rootX and rootY to the root window; both pairs must name
    // the same point.
    void sendButton (::Display* display, Window target, int type, int x, int y, int rootX, int rootY)
    {
        XEvent event {};
        event.xbutton.type = type;
        event.xbutton.display = display;
        event.xbutton.window = target;
        event.xbutton.root = DefaultRootWindow (display);
        event.xbutton.subwindow = None;
        event.xbutton.time = CurrentTime;
        event.xbutton.x = x;
        event.xbutton.y = y;
        event.xbutton.x_root = rootX;
        event.xbutton.y_root = rootY;
        event.xbutton.button = Button1;
        // X reports the buttons held just before the event: none for the press, button 1 for the
        // release.
        event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
        event.xbutton.same_screen = True;
        // With propagation on, the event climbs to an ancestor when no client selected it on the
        // target.
        XSendEvent (display, target, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
    }

    class PrivateDisplay : public Display
    {
        zarvek::xvfb::XvfbServer server;
    };

    /** The display DISPLAY names, which may have no window manager (a plain Xvfb): the
        atoms the framework only looks up are made on it, and this connection keeps them
        while the host runs, also on a server that drops them when its last client leaves. */
    class SharedDisplay : public Display
    {
    public:
        explicit SharedDisplay (Connection open) : connection (std::move (open))
        {
            zarvek::xvfb::internWindowManagerAtoms (connection.get());
        }

    private:
        Connection connection;
    };

    // The handle carries the window's id as a number, not an address, so it must not be
    // dereferenced.
    Window windowOf (void* handle)
    {
        return (Window) reinterpret_cast<std::uintptr_t> (handle);
    }
} // namespace

std::unique_ptr<Display> openDisplay()
{
    // The connection that shows the display answers is moved on and kept, not closed and opened
    // again.
    if (Connection display { XOpenDisplay (nullptr) })
        return std::make_unique<SharedDisplay> (std::move (display));
    return std::make_unique<PrivateDisplay>();
}

Pixels grabWindow (void* handle)
{
    const Window window = windowOf (handle);
    const auto display = connect();
    XSync (display.get(), False);

    XWindowAttributes attributes {};
    // XGetImage raises an X error on a window that is not viewable, and Xlib's default handler
    // ends the process, so this is tested first.
    if (XGetWindowAttributes (display.get(), window, &attributes) == 0 || attributes.map_state != IsViewable)
        throw std::runtime_error ("the editor's window is not on screen");

    const std::unique_ptr<XImage, ImageDestroyer> image (
        XGetImage (display.get(), window, 0, 0, (unsigned) attributes.width, (unsigned) attributes.height, AllPlanes, ZPixmap));
    if (image == nullptr)
        throw std::runtime_error ("the editor's window cannot be read");

    Pixels pixels;
    pixels.width = attributes.width;
    pixels.height = attributes.height;
    pixels.argb.reserve ((std::size_t) pixels.width * (std::size_t) pixels.height);
    const auto* visual = attributes.visual;
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
        {
            // The visual's masks say where each colour lies in the pixel; the top byte is set here
            // because X gives no alpha to rely on.
            const unsigned long p = XGetPixel (image.get(), x, y);
            pixels.argb.push_back (0xff000000u | channel (p, visual->red_mask) << 16 | channel (p, visual->green_mask) << 8
                                   | channel (p, visual->blue_mask));
        }
    return pixels;
}

void click (void* handle, int x, int y)
{
    const Window window = windowOf (handle);
    const auto display = connect();

    // Down to the innermost window under the point: the plug-in's own.
    Window target = window, child = None;
    int localX = x, localY = y;
    // Each pass goes one window deeper and restates the point in that child's coordinates: with a
    // child placed at (10, 20), the point (50, 60) becomes (40, 40). The loop ends at a window
    // with no child under the point.
    for (;;)
    {
        int childX = 0, childY = 0;
        // Source and destination are the same window because this call only asks which child lies
        // there.
        if (! XTranslateCoordinates (display.get(), target, target, localX, localY, &childX, &childY, &child) || child == None)
            break;
        int inChildX = 0, inChildY = 0;
        Window ignored = None;
        XTranslateCoordinates (display.get(), target, child, localX, localY, &inChildX, &inChildY, &ignored);
        target = child;
        localX = inChildX;
        localY = inChildY;
    }

    int rootX = 0, rootY = 0;
    Window ignored = None;
    // Taken from the caller's window and point, which the descent above left unchanged.
    XTranslateCoordinates (display.get(), window, DefaultRootWindow (display.get()), x, y, &rootX, &rootY, &ignored);

    sendButton (display.get(), target, ButtonPress, localX, localY, rootX, rootY);
    sendButton (display.get(), target, ButtonRelease, localX, localY, rootX, rootY);
    // Pushes out both events and waits until the server has processed them; the receiving program
    // may still have to act on them.
    XSync (display.get(), False);
}
} // namespace zarvek::host::screen
