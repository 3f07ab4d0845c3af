#include "support/XServerProbe.h"

#include <X11/Xlib.h>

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
    XSetInputFocus (asDisplay (display), window, RevertToParent, CurrentTime);
    sync();
}

void XServerProbe::sync()
{
    XSync (asDisplay (display), False);
}
} // namespace zarvek::test
