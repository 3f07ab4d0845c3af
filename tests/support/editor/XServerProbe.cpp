/*
 * Acts as a separate X client that makes windows, moves the focus, sends pointer and key input
 * through the XTest extension and reads pixels back. It has its own display connection, so the
 * calls that change something end with a sync: the server has handled them before the test goes
 * on. Input goes to the server as if from real devices, so keys land wherever the focus is.
 */
#include "support/editor/XServerProbe.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

#include <stdexcept>

namespace zarvek::test
{
namespace
{
    ::Display* asDisplay (void* display) { return static_cast<::Display*> (display); }

    // A request on a window that is going or not yet mapped fails harmlessly;
    // the default handler would end the test program.
    int ignoreErrors (::Display*, XErrorEvent*) { return 0; }
} // namespace

XServerProbe::XServerProbe() : display (XOpenDisplay (nullptr))
{
    if (display == nullptr)
        throw std::runtime_error ("no X display to probe");
    // The handler holds for the whole process, including other display connections, and stays in
    // place after the probe is gone.
    XSetErrorHandler (ignoreErrors);
}

XServerProbe::~XServerProbe()
{
    XCloseDisplay (asDisplay (display)); // its windows go with it
}

unsigned long XServerProbe::createWindow (int width, int height)
{
    auto* d = asDisplay (display);
    const auto window = XCreateSimpleWindow (d, DefaultRootWindow (d), 0, 0, (unsigned int) width, (unsigned int) height, 0,
                                             BlackPixel (d, DefaultScreen (d)), BlackPixel (d, DefaultScreen (d)));
    XMapWindow (d, window);
    sync();
    return window;
}

unsigned long XServerProbe::inputFocus()
{
    ::Window focus = 0;
    int revertTo = 0;
    XGetInputFocus (asDisplay (display), &focus, &revertTo);
    return focus;
}

void XServerProbe::setInputFocus (unsigned long window)
{
    // The server refuses the focus to a window that is not viewable, and the error is swallowed;
    // inputFocus tells whether it moved.
    XSetInputFocus (asDisplay (display), window, RevertToParent, CurrentTime);
    sync();
}

void XServerProbe::sync()
{
    // Waits for the server to process all requests sent so far; False keeps the events received in
    // the queue.
    XSync (asDisplay (display), False);
}

void XServerProbe::movePointer (unsigned long window, int x, int y)
{
    auto* d = asDisplay (display);
    int rootX = 0, rootY = 0;
    ::Window child = 0;
    // XTest moves the pointer in screen coordinates, so the window's own are translated to the
    // root window first.
    XTranslateCoordinates (d, window, DefaultRootWindow (d), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent (d, DefaultScreen (d), rootX, rootY, CurrentTime);
    sync();
}

void XServerProbe::click (unsigned long window, int x, int y)
{
    constexpr unsigned int leftButton = 1;
    auto* d = asDisplay (display);
    // Button events carry no position: they happen where the pointer is, so it has to move first.
    movePointer (window, x, y);
    XTestFakeButtonEvent (d, leftButton, True, CurrentTime);
    XTestFakeButtonEvent (d, leftButton, False, CurrentTime);
    sync();
}

void XServerProbe::typeKey (const char* key)
{
    auto* d = asDisplay (display);
    const auto code = XKeysymToKeycode (d, XStringToKeysym (key));
    // Keycode 0 means that the current keyboard mapping has no key for this symbol.
    if (code == 0)
        throw std::runtime_error (std::string ("no key ") + key);
    XTestFakeKeyEvent (d, code, True, CurrentTime);
    XTestFakeKeyEvent (d, code, False, CurrentTime);
    sync();
}

void XServerProbe::typeText (const char* text)
{
    auto* d = asDisplay (display);
    const auto shift = XKeysymToKeycode (d, XK_Shift_L);
    for (const char* c = text; *c != 0; ++c)
    {
        // Capitals are typed as shift plus the lower-case key: Q becomes shift down, q down and
        // up, shift up.
        const bool capital = *c >= 'A' && *c <= 'Z';
        const char lower[2] = { static_cast<char> (capital ? *c - 'A' + 'a' : *c), 0 };
        // Keysyms of letters and digits are named by the character itself, those of punctuation by
        // a word; other punctuation needs an entry here.
        const char* key = *c == '.' ? "period" : *c == '-' ? "minus" : lower;
        if (capital)
            XTestFakeKeyEvent (d, shift, True, CurrentTime);
        typeKey (key);
        if (capital)
            XTestFakeKeyEvent (d, shift, False, CurrentTime);
    }
    sync();
}

unsigned long XServerProbe::pixel (unsigned long window, int x, int y)
{
    auto* image = XGetImage (asDisplay (display), window, x, y, 1, 1, AllPlanes, ZPixmap);
    // An unreadable pixel, such as one outside the window, gives 0, which a black pixel can give
    // too.
    if (image == nullptr)
        return 0;
    // Keeps the low 24 bits, dropping any padding or alpha above the colour.
    const auto value = XGetPixel (image, 0, 0) & 0xffffffUL;
    XDestroyImage (image);
    return value;
}
} // namespace zarvek::test
