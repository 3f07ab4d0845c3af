// Where the editor puts its controls at the three window sizes. Expected
// rectangles are the design rectangles scaled by 1, 4/3 and 5/3 by hand,
// halves rounded to the even neighbour.

#include "EditorFixture.h"
#include "plugins/DadereRur/engine/parameters/ParameterIds.h"
#include "ui/options/KeldraOptions.h"

namespace
{
using Rect = juce::Rectangle<int>;

// The expected geometry for one window size. The rows fill it by position and nearly all members
// have the same type, so a rectangle left out of a row shifts the following ones without a compile
// error.
struct SizeCase
{
    // The number kept in the settings file for this size, counted from 0.
    int sizeIndex;
    int width, height;
    Rect input, output, headroom, texture;
    Rect badge12, badge4K;
    Rect lowCut, lowCutFrequency, slope6, slopeBes, gainMatch, mix, status;
    Rect inputValue, outputValue;                     ///< editor coordinates
    Rect headroomValue;                               ///< knob coordinates
    Rect mixTrack, mixValue, lowCutTrack, lowCutValue; ///< slider coordinates
};

// The larger sizes scale the unrounded design value, not the rectangle of the first row. The upper
// badge's y of 194.5 gives 259.33 and 324.17, so 259 and 324; scaling the rounded 194 by 5/3 would
// give 323. The lower badge's 277.5 gives exactly 370, then 462.5, which goes to the even 462.
const SizeCase sizes[] = {
    { 0, 1056, 510,
      { 46, 187, 161, 212 }, { 848, 187, 161, 212 }, { 163, 112, 178, 244 }, { 715, 112, 178, 244 },
      { 333, 194, 78, 64 }, { 645, 278, 78, 64 }, // y 194.5 and 277.5 go to the even neighbour
      { 90, 434, 33, 35 }, { 136, 411, 185, 70 }, { 313, 434, 36, 35 }, { 381, 434, 35, 35 }, { 463, 429, 130, 45 },
      { 633, 411, 345, 70 }, { 812, 385, 187, 24 },
      { 83, 353, 87, 23 }, { 885, 353, 87, 23 }, { 39, 213, 100, 29 },
      { 70, 17, 204, 24 }, { 125, 46, 96, 18 }, { 21, 17, 137, 24 }, { 41, 46, 96, 18 } },
    { 1, 1408, 680,
      { 61, 249, 215, 283 }, { 1131, 249, 215, 283 }, { 217, 149, 237, 325 }, { 953, 149, 237, 325 },
      { 444, 259, 104, 85 }, { 860, 370, 104, 85 },
      { 120, 579, 44, 47 }, { 181, 548, 247, 93 }, { 417, 579, 48, 47 }, { 508, 579, 47, 47 }, { 617, 572, 173, 60 },
      { 844, 548, 460, 93 }, { 1083, 513, 249, 32 },
      { 111, 471, 116, 30 }, { 1181, 471, 116, 30 }, { 51, 284, 134, 38 },
      { 94, 22, 273, 32 }, { 166, 61, 128, 24 }, { 28, 22, 183, 32 }, { 55, 61, 128, 24 } },
    { 2, 1760, 850,
      { 77, 312, 268, 353 }, { 1413, 312, 268, 353 }, { 272, 187, 297, 407 }, { 1192, 187, 297, 407 },
      { 555, 324, 130, 107 }, { 1075, 462, 130, 107 },
      { 150, 723, 55, 58 }, { 227, 685, 308, 117 }, { 522, 723, 60, 58 }, { 635, 723, 58, 58 }, { 772, 715, 217, 75 },
      { 1055, 685, 575, 117 }, { 1353, 642, 312, 40 },
      { 139, 589, 144, 37 }, { 1475, 589, 144, 37 }, { 64, 356, 168, 48 },
      { 117, 28, 341, 40 }, { 208, 77, 160, 30 }, { 34, 28, 228, 40 }, { 68, 77, 160, 30 } },
};

// Joins the editor fixture with a row of the table, so each test below runs once for every window
// size.
class PreEditorLayout : public zarvek::test::PreEditorTest,
                        public testing::WithParamInterface<SizeCase>
{
protected:
    // The stored window size decides the size the editor opens at.
    void SetUp() override { reopenWithStoredSize (GetParam().sizeIndex); }
};

TEST_P (PreEditorLayout, EveryControlSitsOnItsDesignRectangle)
{
    const auto& c = GetParam();
    // A wrong window size would make nearly every rectangle below differ, so the test stops here
    // with the real cause.
    ASSERT_EQ (editor->getWidth(), c.width);
    ASSERT_EQ (editor->getHeight(), c.height);
    EXPECT_EQ (editor->getSizeIndex(), c.sizeIndex);

    EXPECT_EQ (slider ("INPUT").getBounds(), c.input);
    EXPECT_EQ (slider ("OUTPUT").getBounds(), c.output);
    EXPECT_EQ (slider ("HEADROOM").getBounds(), c.headroom);
    EXPECT_EQ (slider ("TEXTURE").getBounds(), c.texture);
    EXPECT_EQ (button ("CIRCUIT", "12").getBounds(), c.badge12);
    EXPECT_EQ (button ("CIRCUIT", "4K").getBounds(), c.badge4K);
    EXPECT_EQ (button ("LOW CUT").getBounds(), c.lowCut);
    EXPECT_EQ (slider ("LOW CUT FREQUENCY").getBounds(), c.lowCutFrequency);
    EXPECT_EQ (button ("SLOPE", "6").getBounds(), c.slope6);
    EXPECT_EQ (button ("SLOPE", "BES").getBounds(), c.slopeBes);
    EXPECT_EQ (button ("GAIN MATCH").getBounds(), c.gainMatch);
    EXPECT_EQ (slider ("MIX").getBounds(), c.mix);
    EXPECT_EQ (control ("PRE console status").getBounds(), c.status);
}

// The boxes are compared in different coordinates, as the table notes: INPUT and OUTPUT relative
// to the editor, the others relative to their own slider. Moving a slider therefore changes the
// first kind and not the second.
TEST_P (PreEditorLayout, ValueBoxesAndTracksSitOnTheirHousings)
{
    const auto& c = GetParam();
    EXPECT_EQ (valueBoxInEditor (slider ("INPUT")), c.inputValue);
    EXPECT_EQ (valueBoxInEditor (slider ("OUTPUT")), c.outputValue);
    EXPECT_EQ (valueBox (slider ("HEADROOM")).getBounds(), c.headroomValue);

    auto& mix = slider ("MIX");
    // The track is no component with bounds of its own; the look and feel's layout says where it
    // lies.
    EXPECT_EQ (mix.getLookAndFeel().getSliderLayout (mix).sliderBounds, c.mixTrack);
    EXPECT_EQ (valueBox (mix).getBounds(), c.mixValue);
    auto& lowCut = slider ("LOW CUT FREQUENCY");
    EXPECT_EQ (lowCut.getLookAndFeel().getSliderLayout (lowCut).sliderBounds, c.lowCutTrack);
    EXPECT_EQ (valueBox (lowCut).getBounds(), c.lowCutValue);
}

TEST_P (PreEditorLayout, HeaderButtonsTakeTheKitPlatesAndTheProductAreaSpansMarkAndTitle)
{
    const auto& c = GetParam();
    expectHeaderButtonsAt (c.sizeIndex);
    // The page covers the whole window from 0, 0, so the bounds of its children are editor
    // coordinates as well. The click test below relies on that.
    EXPECT_EQ (editor->getOptionsPage().getBounds(), Rect (0, 0, c.width, c.height));
}

// TEXTURE's square (715, 112, 178, 244) reaches under the left third of CLOSE
// (858, 99, 110, 44); the page lies above the knob, so CLOSE takes those clicks.
TEST_P (PreEditorLayout, CloseTakesClicksOnItsLeftThirdOverTheTextureKnob)
{
    // getComponentAt() finds nothing in an invisible component, so the editor must be shown before
    // points are looked up.
    editor->setVisible (true);
    click (button ("HEADER OPTIONS"));
    ASSERT_TRUE (editor->isOptionsPageOpen());
    auto& close = editor->getOptionsPage().closeButton;
    auto& texture = slider ("TEXTURE");
    // At the smallest size the third is 110 / 3 = 36 pixels wide, from x 858 to 894, and the knob
    // reaches to 715 + 178 = 893.
    const auto leftThird = close.getBounds().withWidth (close.getWidth() / 3);
    // Without an overlap the loop below would pass whatever the stacking order, so its absence
    // stops the test.
    ASSERT_TRUE (texture.getBounds().intersects (leftThird)) << "the overlap this guards against is gone";

    // The corners are moved in by one pixel because a rectangle's right and bottom edges lie just
    // outside it.
    for (const auto point : { leftThird.getTopLeft().translated (1, 1), leftThird.getCentre(), leftThird.getBottomRight().translated (-1, -1) })
        EXPECT_EQ (editor->getComponentAt (point), &close) << point.toString();
    // Elsewhere the knob still takes its own clicks.
    EXPECT_EQ (editor->getComponentAt (texture.getBounds().getCentre()), &texture);

    // Finding the component is half of it: the click itself must close the page too.
    click (close);
    EXPECT_FALSE (editor->isOptionsPageOpen());
}

// GoogleTest needs unique names of letters and digits for the rows. The widths differ, which gives
// Width1056, Width1408 and Width1760.
INSTANTIATE_TEST_SUITE_P (Sizes, PreEditorLayout, testing::ValuesIn (sizes),
                          [] (const auto& info) { return "Width" + std::to_string (info.param.width); });

using PreEditorPages = zarvek::test::PreEditorTest;

TEST_F (PreEditorPages, TheOptionsPageShowsTheSecondaryKnobsInPlaceOfTheMainControls)
{
    // isVisible() reads the component's own flag, not whether it is on screen, so these checks
    // work without showing the editor.
    const auto visible = [this] (juce::Component& c) { return c.isVisible(); };
    EXPECT_TRUE (visible (slider ("INPUT")));
    EXPECT_TRUE (visible (button ("CIRCUIT", "RED")));
    EXPECT_FALSE (visible (slider ("HEADROOM")));
    EXPECT_FALSE (visible (editor->getOptionsPage()));

    click (button ("HEADER OPTIONS"));
    ASSERT_TRUE (editor->isOptionsPageOpen());
    // The main controls must be hidden, not just covered, because the page lets clicks beside its
    // own controls through to what lies below.
    for (const auto* name : { "INPUT", "OUTPUT", "MIX", "LOW CUT FREQUENCY" })
        EXPECT_FALSE (visible (slider (name))) << name;
    for (auto* b : { &button ("CIRCUIT", "12"), &button ("LOW CUT"), &button ("SLOPE", "12"), &button ("GAIN MATCH") })
        EXPECT_FALSE (visible (*b)) << b->getButtonText();
    EXPECT_FALSE (visible (control ("PRE console status")));
    EXPECT_TRUE (visible (slider ("HEADROOM")));
    EXPECT_TRUE (visible (slider ("TEXTURE")));
    EXPECT_TRUE (visible (editor->getOptionsPage()));
    // The header stays in both states; its OPTIONS button is among the controls that must remain
    // reachable.
    for (const auto* name : { "HEADER ALIVE", "HEADER PRESET", "HEADER MIX LINK", "HEADER OPTIONS", "HEADER HELP", "Product information" })
        EXPECT_TRUE (visible (control (name))) << name;
}
} // namespace
