#pragma once

namespace zarvek::test
{
/** Asks the X server about (and moves) the input focus over a connection of
    the test's own, so the framework's view is checked against the server's.
    Windows are X window ids. Kept apart from the framework's headers, whose
    names the X headers would redefine. */
class XServerProbe
{
public:
    XServerProbe();  ///< connects to $DISPLAY
    ~XServerProbe();

    XServerProbe (const XServerProbe&) = delete;
    XServerProbe& operator= (const XServerProbe&) = delete;

    unsigned long inputFocus();
    void setInputFocus (unsigned long window);

    /** A plain mapped top-level window, as a host's own window is; destroyed with the probe. */
    unsigned long createWindow (int width, int height);

    /** Waits until the server has handled every request so far. */
    void sync();

    /** The user's input through the X test extension, as the server gets it
        from a mouse and a keyboard; points are in the window's coordinates. */
    void movePointer (unsigned long window, int x, int y);
    void click (unsigned long window, int x, int y);
    /** A key down and up; key is an X key name ("Escape", "Return", "a", "2"). */
    void typeKey (const char* key);
    /** Each character as a user types it: capitals with Shift held. Letters, digits,
        '.' and '-' only. */
    void typeText (const char* text);

    /** The colour the screen shows at a point of the window, 0xRRGGBB. */
    unsigned long pixel (unsigned long window, int x, int y);

private:
    void* display = nullptr;
};
} // namespace zarvek::test
