// The PRE's editor from the built bundle as a DAW runs it: zarvek-host embed
// opens the view in a window of its own process (a foreign parent to the
// plug-in), and this test works it with the X server's test extension, as a
// user's mouse and keyboard would. Positions are the 1056 x 510 design
// rectangles (the editor opens at that size here).

#include "support/console/ConsoleAgentProcess.h"
#include "support/console/IpcNamespace.h"
#include "support/editor/XServerProbe.h"
#include "support/processes/ConditionWait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

namespace
{
struct Point
{
    int x, y;
};

// Header plate 4 (OPTIONS) and 5 (HELP) at 1056 x 510, and their lamp windows:
// (x + 0.2163 w + 0.0575 w / 2, y + 0.4475 h + 0.112 h / 2) of each plate.
constexpr Point optionsPlate { 746, 47 }, optionsLamp { 721, 48 };
constexpr Point helpPlate { 893, 47 }, helpLamp { 868, 48 };
// CLOSE (858, 99, 110, 44): a point in its left third, where the TEXTURE knob's square reaches.
constexpr Point closeLeftThird { 872, 121 };
// The MIX value window: 96 x 18 centred on the track's centre x (805), from y 457.
constexpr Point mixValue { 805, 466 };
// Longer than the framework's double-click time (400 ms).
constexpr auto doubleClickLimit = std::chrono::milliseconds (500);
// Header plate 2 (PRESET: 401, 22, 99, 51) and its menu, which opens under the plate from
// its left edge: rows of 22 pixels (the framework's 17-pixel menu font, times 1.3) inside
// a 2-pixel border, "Init PRE" first, then "DEMO - Explore the System", whose list opens
// to the right of the 250-pixel menu with its first row ("01 - Clean Reference") level
// with the DEMO row.
constexpr Point presetPlate { 450, 47 }, demoRow { 445, 108 }, cleanReferenceRow { 691, 108 };
// Longer than the time a menu takes a release as the end of the click that opened it (250 ms).
constexpr auto menuReleaseGuard = std::chrono::milliseconds (400);

/** True when the screen shows a lit plate lamp there (display cyan lightened: 135, 233, 229). */
bool lampLit (unsigned long colour)
{
    return ((colour >> 8) & 0xff) > 180;
}

/** Waits for a condition of the other process, never for a set time. */
bool eventually (const std::function<bool()>& condition)
{
    return zarvek::test::waitUntil (condition);
}

class EmbeddedPreEditor : public testing::Test
{
protected:
    EmbeddedPreEditor()
    {
        const auto geometry = host.receive();
        window = geometry.at ("window").get<unsigned long>();
        const auto strip = geometry.at ("host");
        hostStrip = { strip[0].get<int>() + strip[2].get<int>() / 2, strip[1].get<int>() + strip[3].get<int>() / 2 };
        // Painted once the header's plates show their metal; the host's window has the
        // keyboard, as a window manager gives it to the window in front.
        EXPECT_TRUE (eventually ([this] { return x.pixel (window, optionsPlate.x, optionsPlate.y) != 0; }));
        x.setInputFocus (window);
    }

    unsigned long at (Point p) { return x.pixel (window, p.x, p.y); }
    void click (Point p) { x.click (window, p.x, p.y); }
    void pointAt (Point p) { x.movePointer (window, p.x, p.y); }

    double parameter (const std::string& title) { return host.send ("param " + title).at ("value").get<double>(); }
    int keysLeftToHost() { return host.send ("keys").at ("keysLeftToHost").get<int>(); }

    void openOptions()
    {
        click (optionsPlate);
        ASSERT_TRUE (eventually ([this] { return lampLit (at (optionsLamp)); })) << "the options page did not open";
        // The click's focus comes back to the host a moment later; a key typed
        // before then may not reach the host.
        ASSERT_TRUE (eventually ([this] { return keyboardWithHost(); })) << "the host did not get the keyboard back";
    }

    bool keyboardWithHost() { return x.inputFocus() == window; }

    zarvek::test::ScopedIpcNamespace space;
    zarvek::test::XServerProbe x;
    zarvek::test::ConsoleAgentProcess host { ZARVEK_HOST, { "embed", ZARVEK_PRE_BUNDLE, "--size", "0" } };
    unsigned long window = 0;
    Point hostStrip {};
};

TEST_F (EmbeddedPreEditor, EscapeForwardedByTheHostClosesTheOptionsPageAndOtherKeysStayTheHosts)
{
    openOptions();
    pointAt (hostStrip); // the host's own area: the host forwards the key
    x.typeKey ("Escape");
    EXPECT_TRUE (eventually ([this] { return ! lampLit (at (optionsLamp)); }));
    EXPECT_EQ (keysLeftToHost(), 0);

    x.typeKey ("a");
    EXPECT_TRUE (eventually ([this] { return keysLeftToHost() == 1; }));
    x.typeKey ("Escape"); // nothing open: Escape is the host's again
    EXPECT_TRUE (eventually ([this] { return keysLeftToHost() == 2; }));
}

TEST_F (EmbeddedPreEditor, EscapeWithThePointerOverThePlugInEndsHoverHelp)
{
    click (helpPlate);
    ASSERT_TRUE (eventually ([this] { return lampLit (at (helpLamp)); })) << "hover help did not start";
    // The window system hands the key to the plug-in's window under the pointer.
    x.typeKey ("Escape");
    EXPECT_TRUE (eventually ([this] { return ! lampLit (at (helpLamp)); }));
}

TEST_F (EmbeddedPreEditor, CloseTakesAClickOnItsLeftThird)
{
    const auto texture = parameter ("Texture");
    openOptions();
    click (closeLeftThird);
    EXPECT_TRUE (eventually ([this] { return ! lampLit (at (optionsLamp)); }));
    EXPECT_EQ (parameter ("Texture"), texture);
}

TEST_F (EmbeddedPreEditor, ATypedValueIsTakenOnReturnClampedAndTheKeyboardGoesBack)
{
    ASSERT_TRUE (eventually ([this] { return keyboardWithHost(); }));
    click (mixValue);
    ASSERT_TRUE (eventually ([this] { return ! keyboardWithHost(); })) << "the value box did not take the keyboard";

    x.typeKey ("3");
    x.typeKey ("Return");
    EXPECT_TRUE (eventually ([this] { return keyboardWithHost(); }));
    EXPECT_TRUE (eventually ([this] { return std::abs (parameter ("Mix") - 0.03) < 1.0e-6; }));

    // "typing 250 gives 100"
    click (mixValue);
    ASSERT_TRUE (eventually ([this] { return ! keyboardWithHost(); }));
    for (const char* key : { "2", "5", "0", "Return" })
        x.typeKey (key);
    EXPECT_TRUE (eventually ([this] { return keyboardWithHost(); }));
    EXPECT_TRUE (eventually ([this] { return parameter ("Mix") == 1.0; }));
}

TEST_F (EmbeddedPreEditor, EscapeInAValueBoxCancelsTheTypingOnly)
{
    openOptions();
    // HEADROOM's value box on the options face: 100 x 29 from (202, 325), low in the knob (163, 112, 178, 244).
    const Point headroomValue { 252, 339 };
    const auto headroom = parameter ("Headroom");
    click (headroomValue);
    ASSERT_TRUE (eventually ([this] { return ! keyboardWithHost(); }));
    x.typeKey ("1");
    x.typeKey ("Escape");
    EXPECT_TRUE (eventually ([this] { return keyboardWithHost(); }));
    EXPECT_EQ (parameter ("Headroom"), headroom);
    EXPECT_TRUE (lampLit (at (optionsLamp))) << "the value box's Escape closed the options page";
}

// A preset picked with the mouse through the menu and its DEMO list loads: "01 - Clean
// Reference" turns Alive off, which is on by default.
TEST_F (EmbeddedPreEditor, APresetPickedFromThePresetMenuLoads)
{
    ASSERT_EQ (parameter ("Alive"), 1.0);
    const auto editorThere = at (cleanReferenceRow);
    click (presetPlate);
    pointAt (demoRow);
    ASSERT_TRUE (eventually ([&] { return at (cleanReferenceRow) != editorThere; })) << "the DEMO list did not open";
    pointAt (cleanReferenceRow);
    std::this_thread::sleep_for (menuReleaseGuard);
    click (cleanReferenceRow);
    EXPECT_TRUE (eventually ([this] { return parameter ("Alive") == 0.0; }));
}

/** One of the editor's six value boxes: its parameter's title, where it is, and
    whether it is on the options page. */
struct ValueBox
{
    const char* title;
    Point box;
    bool onOptionsPage;
};

void PrintTo (const ValueBox& b, std::ostream* os) { *os << b.title; }

class TypedValueBox : public EmbeddedPreEditor, public testing::WithParamInterface<ValueBox>
{
};

TEST_P (TypedValueBox, RefusesTextsThatAreNoFiniteNumberAndTakesANumberAfter)
{
    const auto& box = GetParam();
    if (box.onOptionsPage)
        openOptions();
    const auto before = parameter (box.title);

    std::chrono::steady_clock::time_point lastClick;
    const auto type = [&] (const char* text)
    {
        // Clicks closer together than a double click's limit would be taken for one.
        std::this_thread::sleep_until (lastClick + doubleClickLimit);
        click (box.box);
        lastClick = std::chrono::steady_clock::now();
        ASSERT_TRUE (eventually ([this] { return ! keyboardWithHost(); })) << "the value box did not take the keyboard";
        x.typeText (text);
        x.typeKey ("Return");
        // The keyboard goes back only once the editor has taken the text: a hung
        // message thread never gives it back.
        ASSERT_TRUE (eventually ([this] { return keyboardWithHost(); })) << "the editor did not take \"" << text << "\"";
    };

    for (const char* refused : { "nan", "NaN", "inf", "-inf", "abc", "-" })
    {
        type (refused);
        EXPECT_EQ (parameter (box.title), before) << "\"" << refused << "\" was taken";
    }

    type ("1");
    EXPECT_TRUE (eventually ([&] { return parameter (box.title) != before; })) << "a number after them was not taken";
}

// INPUT and OUTPUT plates centred under their knobs at y 364.5; the two sliders' value
// windows from y 457 under their tracks; HEADROOM and TEXTURE boxes low in their knobs.
INSTANTIATE_TEST_SUITE_P (EveryBox, TypedValueBox,
                          testing::Values (ValueBox { "Input", { 126, 364 }, false }, ValueBox { "Output", { 928, 364 }, false },
                                           ValueBox { "Mix", mixValue, false }, ValueBox { "Low Cut Frequency", { 225, 466 }, false },
                                           ValueBox { "Headroom", { 252, 339 }, true }, ValueBox { "Texture", { 804, 339 }, true }),
                          [] (const auto& info)
                          {
                              std::string name;
                              for (const char c : std::string (info.param.title))
                                  if (c != ' ')
                                      name += c;
                              return name;
                          });
} // namespace
