/*
 * Does the window work with Win32 and GDI calls. grabWindow copies from the screen at the place of
 * the client area, so another window lying over it gets into the picture. click finds the
 * innermost child and calls its window procedure through messages, without moving the pointer.
 */
#include "tools/host/editor/Screen.h"

#include <stdexcept>
#include <windows.h>

namespace zarvek::host::screen
{
namespace
{
    HWND windowOf (void* handle)
    {
        return static_cast<HWND> (handle);
    }

    /** The innermost visible child window at a point of the window's client area. */
    HWND innermostAt (HWND window, POINT& point)
    {
        for (;;)
        {
            // Gives the window itself when no child is at the point and null when the point lies
            // outside; both end the descent. Otherwise the point is rewritten for the child, so
            // the caller ends with coordinates relative to the returned window.
            const HWND child = ::ChildWindowFromPointEx (window, point, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
            if (child == nullptr || child == window)
                return window;
            ::MapWindowPoints (window, child, &point, 1);
            window = child;
        }
    }
} // namespace

// Windows always has its desktop: nothing to start.
std::unique_ptr<Display> openDisplay()
{
    return std::make_unique<Display>();
}

Pixels grabWindow (void* handle)
{
    const HWND window = windowOf (handle);
    RECT client {};
    if (! ::IsWindowVisible (window) || ! ::GetClientRect (window, &client))
        throw std::runtime_error ("the editor's window is not on screen");

    Pixels pixels;
    pixels.width = client.right - client.left;
    pixels.height = client.bottom - client.top;

    // What the screen shows of the client area, child windows included.
    POINT origin { 0, 0 };
    ::ClientToScreen (window, &origin);
    // A null window gives the device context of the whole screen, which is why the copy starts at
    // the origin in screen coordinates.
    const HDC screen = ::GetDC (nullptr);
    const HDC memory = ::CreateCompatibleDC (screen);
    BITMAPINFO format {};
    format.bmiHeader.biSize = sizeof (format.bmiHeader);
    format.bmiHeader.biWidth = pixels.width;
    format.bmiHeader.biHeight = -pixels.height; // top row first
    format.bmiHeader.biPlanes = 1;
    // At 32 bits a row needs no padding, so the picture is one run of width * height values, as
    // the copy below expects.
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP bitmap = ::CreateDIBSection (memory, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    // A failure is only noted here, so that the handles are released before the throw.
    const bool copied = bitmap != nullptr && ::SelectObject (memory, bitmap) != nullptr
                        && ::BitBlt (memory, 0, 0, pixels.width, pixels.height, screen, origin.x, origin.y, SRCCOPY);
    if (copied)
    {
        ::GdiFlush();
        // GDI may batch its drawing; the flush before this makes the bits complete. They belong to
        // the bitmap and must be copied out while it exists.
        const auto* source = static_cast<const std::uint32_t*> (bits);
        pixels.argb.assign (source, source + (std::size_t) pixels.width * (std::size_t) pixels.height);
        // The copy does not supply a usable alpha, so each pixel is made opaque.
        for (auto& p : pixels.argb)
            p |= 0xff000000u;
    }

    if (bitmap != nullptr)
        ::DeleteObject (bitmap);
    ::DeleteDC (memory);
    ::ReleaseDC (nullptr, screen);
    if (! copied)
        throw std::runtime_error ("the editor's window cannot be read");
    return pixels;
}

void click (void* handle, int x, int y)
{
    POINT point { x, y };
    const HWND target = innermostAt (windowOf (handle), point);
    // Packs x into the low and y into the high 16 bits: (3, 2) becomes 0x00020003.
    const LPARAM position = MAKELPARAM (point.x, point.y);
    ::SendMessageW (target, WM_LBUTTONDOWN, MK_LBUTTON, position);
    ::SendMessageW (target, WM_LBUTTONUP, 0, position);
}
} // namespace zarvek::host::screen
