// What the editors' pictures must not do at any size, checked on the pictures
// zarvek-host snapshot takes from the built bundles: plate captions keep clear
// of their lamps, the slider caps keep clear of the captions, end legends and
// value windows round them, and the options pages' bottom row keeps clear of
// the panel above it. Places are the design rectangles (1056 x 510)
// times the window's scale.

#include "SnapshotFixture.h"
#include "ui/HeaderLayout.h"

#include <cmath>

namespace
{
using zarvek::test::EditorSnapshots;
using zarvek::test::editorSizes;
using zarvek::test::optionsPage;
using zarvek::test::plainEditor;
using zarvek::test::slidersAt;
using Area = juce::Rectangle<float>;

float luma (juce::Colour c)
{
    return 0.299f * c.getRed() + 0.587f * c.getGreen() + 0.114f * c.getBlue();
}

/** A design rectangle in a picture of the given width, rounded inwards. */
juce::Rectangle<int> inPicture (Area design, int width)
{
    const float s = (float) width / 1056.0f;
    const auto r = design * s;
    return juce::Rectangle<int>::leftTopRightBottom ((int) std::ceil (r.getX()), (int) std::ceil (r.getY()),
                                                      (int) std::floor (r.getRight()), (int) std::floor (r.getBottom()));
}

bool samePixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// A plate's lamp is its near-black pocket, or cyan when lit (with its glow);
// its caption is ivory; the metal between them is grey.
constexpr float pocketLuma = 40.0f, captionLuma = 120.0f;
constexpr int cyanCast = 30; // how much bluer than red a lamp pixel is
constexpr int smallestGap = 2; // pixels of plate metal between lamp and caption
// A recess's lit lower lip is brighter than the faceplate, its upper wall darker.
constexpr float lipLuma = 40.0f, wallLuma = 15.0f;

bool isLamp (juce::Colour c)
{
    return luma (c) < pocketLuma || c.getBlue() - c.getRed() > cyanCast;
}

bool isCaption (juce::Colour c)
{
    return luma (c) > captionLuma && c.getBlue() - c.getRed() <= cyanCast;
}

/** Pixels of metal between the lamp and the caption on a plate of the 99 : 51
    picture filling the area, along the rows of the lamp's window. */
int lampToCaptionGap (const juce::Image& picture, Area plate)
{
    const float lampX = plate.getX() + 0.2163f * plate.getWidth();
    const float lampWidth = 0.0575f * plate.getWidth();
    const int top = (int) std::ceil (plate.getY() + 0.4475f * plate.getHeight());
    const int bottom = (int) std::floor (plate.getY() + (0.4475f + 0.112f) * plate.getHeight());
    const int from = juce::roundToInt (lampX + lampWidth / 2), to = juce::roundToInt (plate.getX() + 0.6f * plate.getWidth());

    int lastLamp = from, firstCaption = to;
    for (int x = from; x < to; ++x)
    {
        bool lamp = false, caption = false;
        for (int y = top; y <= bottom; ++y)
        {
            lamp = lamp || isLamp (picture.getPixelAt (x, y));
            caption = caption || isCaption (picture.getPixelAt (x, y));
        }
        if (caption)
        {
            firstCaption = x;
            break;
        }
        if (lamp)
            lastLamp = x;
    }
    return firstCaption - lastLamp - 1;
}

/** The plate a plate button draws: 99 : 51, centred in the button. */
Area plateIn (Area button)
{
    const float m = std::min (button.getHeight() / 51.0f, button.getWidth() / 99.0f);
    return Area (99.0f * m, 51.0f * m).withCentre (button.getCentre());
}

void expectCaptionsClearOfLamps (const juce::Image& picture, const std::vector<std::pair<const char*, Area>>& plates)
{
    for (const auto& [name, plate] : plates)
        EXPECT_GE (lampToCaptionGap (picture, plate), smallestGap) << name << " at width " << picture.getWidth();
}

std::vector<std::pair<const char*, Area>> headerPlates (int width)
{
    const char* names[] = { "ALIVE", "PRESET", "MIX LINK", "OPTIONS", "HELP" };
    std::vector<std::pair<const char*, Area>> plates;
    const auto& row = zarvek::headerLayoutFor (width);
    for (std::size_t i = 0; i < row.plates.size(); ++i)
        plates.emplace_back (names[i], row.plates[i].toFloat());
    return plates;
}

TEST_F (EditorSnapshots, PlateCaptionsKeepAGapFromTheirLamps)
{
    for (const auto& size : editorSizes)
    {
        const float s = (float) size.width / 1056.0f;
        const auto pre = picture (plainEditor (ZARVEK_PRE_BUNDLE, size));
        const auto options = picture (optionsPage (ZARVEK_PRE_BUNDLE, size));
        const auto bus = picture (plainEditor (ZARVEK_BUS_BUNDLE, size));
        ASSERT_TRUE (pre.isValid() && options.isValid() && bus.isValid());

        auto prePlates = headerPlates (size.width);
        prePlates.emplace_back ("LEVEL MATCH", Area (463, 429, 130, 45) * s); // stretched over the button
        expectCaptionsClearOfLamps (pre, prePlates);

        expectCaptionsClearOfLamps (options, { { "NORMAL", plateIn (Area (473, 205, 110, 51) * s) },
                                               { "X", plateIn (Area (473, 414, 110, 44) * s) },
                                               { "CLOSE", plateIn (Area (858, 99, 110, 44) * s) } });

        // The BUS's LEVEL MATCH button takes the row's rectangle: 130 x 44 at 1056 (835, 415).
        const Area busGainMatch[] = { { 835, 415, 130, 44 }, { 1114, 553, 174, 59 }, { 1392, 691, 217, 74 } };
        auto busPlates = headerPlates (size.width);
        busPlates.emplace_back ("LEVEL MATCH", busGainMatch[&size - editorSizes]);
        busPlates.emplace_back ("CONNECT", plateIn (Area (354.75f, 96, 99, 51) * s));
        expectCaptionsClearOfLamps (bus, busPlates);
    }
}

TEST_F (EditorSnapshots, SliderCapsLeaveCaptionsLegendsAndValueWindowsClear)
{
    for (const auto& size : editorSizes)
    {
        const auto low = picture (slidersAt (size, zarvek::test::slidersLow));
        const auto high = picture (slidersAt (size, zarvek::test::slidersHigh));
        const auto middle = picture (slidersAt (size, zarvek::test::slidersMiddle));
        ASSERT_TRUE (low.isValid() && high.isValid() && middle.isValid());

        // With the caps at one end, then at the other: what lies beside each end is the same.
        const std::pair<const char*, Area> besideTheEnds[] = {
            // The captions' ink: "LOW CUT" and "MIX" centred in (76, 415, 62, 24) and (645, 415, 55, 24).
            { "LOW CUT caption", { 78, 419, 58, 16 } }, { "MIX caption", { 655, 419, 32, 16 } },
            { "legend 20", { 148, 458, 17, 9 } },     { "legend 400", { 283, 458, 21, 9 } },
            { "legend 0", { 698, 458, 11, 9 } },      { "legend 100", { 898, 458, 20, 9 } },
            // The LOW CUT slider's own left edge (x 136): a cap at 20 Hz stays whole, inside it.
            { "LOW CUT slider edge", { 136, 420, 5, 40 } },
        };
        for (const auto& [name, area] : besideTheEnds)
            EXPECT_TRUE (samePixels (low, high, inPicture (area, size.width))) << name << " at width " << size.width;

        // A cap passing over the middle of its track keeps above the value window
        // (from y 457; its text starts below 460): only its shadow's faint edge reaches the rim.
        for (const auto& [name, area] : { std::pair<const char*, Area> { "LOW CUT value window", { 177, 458, 96, 2 } },
                                          std::pair<const char*, Area> { "MIX value window", { 757, 458, 96, 2 } } })
            EXPECT_TRUE (samePixels (low, middle, inPicture (area, size.width))) << name << " at width " << size.width;
    }
}

struct BottomRowCase
{
    const char* bundle;
    float column; ///< design x between the bottom row's controls, below the panel
};

TEST_F (EditorSnapshots, TheOptionsBottomRowLiesClearOfThePanelAbove)
{
    // The PRE's centre bay ends at y 464 over the row's middle, the BUS's panel at 466 over its left.
    const BottomRowCase cases[] = { { ZARVEK_PRE_BUNDLE, 418 }, { ZARVEK_BUS_BUNDLE, 185 } };
    for (const auto& c : cases)
        for (const auto& size : editorSizes)
        {
            const auto page = picture (optionsPage (c.bundle, size));
            ASSERT_TRUE (page.isValid());

            // Down the column from the panel's floor (y 450) to the bottom row's labels
            // (y 476): the panel's lit lower lip, then faceplate, then the dark top wall
            // of the bottom row's pocket.
            const float s = (float) size.width / 1056.0f;
            const int x = juce::roundToInt (c.column * s);
            int lip = -1, wall = -1;
            for (int y = juce::roundToInt (450 * s); y < juce::roundToInt (476 * s) && wall < 0; ++y)
            {
                const float l = luma (page.getPixelAt (x, y));
                if (lip < 0 && l > lipLuma)
                    lip = y;
                else if (lip >= 0 && l < wallLuma)
                    wall = y;
            }
            ASSERT_GE (lip, 0) << "the panel's lower edge is hidden: " << c.bundle << " at width " << size.width;
            ASSERT_GE (wall, 0) << "no pocket below the panel: " << c.bundle << " at width " << size.width;
            EXPECT_GE (wall - lip - 1, 2) << "rows of faceplate between them: " << c.bundle << " at width " << size.width;
        }
}
} // namespace
