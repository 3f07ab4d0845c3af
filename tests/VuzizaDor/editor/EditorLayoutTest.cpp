// Where the BUS editor puts its controls at the three window sizes. Expected
// rectangles are the layout table's, and for the knobs, value plates and the
// console strip the design numbers scaled by 1, 4/3 and 5/3 by hand,
// halves rounded to the even neighbour.

#include "EditorFixture.h"
#include "plugins/VuzizaDor/editor/CompareStrip.h"

namespace
{
using Rect = juce::Rectangle<int>;

// Compares the editor's real bounds with hand-made tables at three window sizes, and then checks
// how a size in between is matched to one of them. The parameterised fixture reopens the editor
// with the stored size index of each row, so the opening path is tested along with the layout. The
// later tests ask nearestBusLayout() directly and then resize an open editor, which must land on
// the same rows.
struct SizeCase
{
    int sizeIndex;
    int width, height;
    Rect busDrive, consoleLoad, iron, glue, output; ///< knob bounds, value plate included
    // The plate sits at the bottom of its knob's bounds, which gives a check on new numbers: at
    // the first size BUS DRIVE ends at 187 + 189 = 376, and its plate at 353 + 23 = 376.
    Rect busDriveValue, consoleLoadValue;           ///< editor coordinates
    Rect open, punch, sweet, meterView, gainMatch, scoreboard;
    Rect connect, compare, state, status;
};

// The three windows are in the ratio 1 : 4/3 : 5/3. CONNECT, for example, goes from 99 x 51 at y
// 96 to 132 x 68 at y 128 and 165 x 85 at y 160. Many other edges round, so numbers for one size
// cannot always be scaled from another row's whole numbers.
const SizeCase sizes[] = {
    { 0, 1056, 510,
      { 46, 187, 161, 189 }, { 324, 190, 106, 129 }, { 466, 181, 124, 138 }, { 626, 190, 106, 129 }, { 848, 187, 161, 189 },
      { 83, 353, 87, 23 }, { 340, 301, 74, 18 },
      { 333, 319, 78, 64 }, { 541, 319, 78, 64 }, { 645, 319, 78, 64 }, { 91, 415, 130, 44 }, { 835, 415, 130, 44 },
      { 263, 415, 530, 55 },
      { 355, 96, 99, 51 }, { 478, 96, 99, 51 }, { 602, 104, 99, 34 }, { 305, 388, 446, 19 } },
    { 1, 1408, 680,
      { 62, 250, 215, 251 }, { 432, 253, 142, 172 }, { 622, 242, 165, 183 }, { 834, 253, 142, 172 }, { 1131, 250, 215, 251 },
      { 112, 471, 116, 30 }, { 454, 401, 98, 24 },
      { 444, 425, 104, 85 }, { 722, 425, 104, 85 }, { 860, 425, 104, 85 }, { 121, 553, 174, 59 }, { 1114, 553, 174, 59 },
      { 350, 553, 707, 73 },
      { 473, 128, 132, 68 }, { 638, 128, 132, 68 }, { 803, 139, 132, 46 }, { 407, 517, 595, 25 } },
    { 2, 1760, 850,
      { 77, 312, 269, 314 }, { 540, 316, 177, 216 }, { 777, 302, 206, 230 }, { 1043, 316, 177, 216 }, { 1414, 312, 269, 314 },
      { 139, 589, 145, 37 }, { 567, 502, 123, 30 },
      { 555, 532, 130, 106 }, { 902, 532, 130, 106 }, { 1075, 532, 130, 106 }, { 151, 691, 217, 74 }, { 1392, 691, 217, 74 },
      { 438, 692, 884, 92 },
      { 591, 160, 165, 85 }, { 798, 160, 165, 85 }, { 1004, 174, 165, 58 }, { 508, 647, 743, 32 } },
};

// Takes the size from the test parameter, so that each test body is run once for every row of the
// table.
class BusEditorLayout : public zarvek::test::BusEditorTest,
                        public testing::WithParamInterface<SizeCase>
{
protected:
    // The stored window size decides the size the editor opens at.
    void SetUp() override { reopenWithStoredSize (GetParam().sizeIndex); }
};

TEST_P (BusEditorLayout, EveryControlSitsOnItsRectangle)
{
    const auto& c = GetParam();
    // ASSERTs, since in a window of the wrong size each rectangle below would fail as well and
    // bury the cause.
    ASSERT_EQ (editor->getWidth(), c.width);
    ASSERT_EQ (editor->getHeight(), c.height);
    EXPECT_EQ (editor->getSizeIndex(), c.sizeIndex);

    EXPECT_EQ (slider ("BUS DRIVE").getBounds(), c.busDrive);
    EXPECT_EQ (slider ("CONSOLE LOAD").getBounds(), c.consoleLoad);
    EXPECT_EQ (slider ("IRON").getBounds(), c.iron);
    EXPECT_EQ (slider ("GLUE").getBounds(), c.glue);
    EXPECT_EQ (slider ("OUTPUT").getBounds(), c.output);
    // A value box is a child of its knob, so its own bounds would be relative to the knob; the
    // helper converts them to the editor.
    EXPECT_EQ (valueBoxInEditor (slider ("BUS DRIVE")), c.busDriveValue);
    EXPECT_EQ (valueBoxInEditor (slider ("CONSOLE LOAD")), c.consoleLoadValue);

    EXPECT_EQ (button ("CHARACTER", "OPEN").getBounds(), c.open);
    EXPECT_EQ (button ("CHARACTER", "PUNCH").getBounds(), c.punch);
    EXPECT_EQ (button ("SWEET").getBounds(), c.sweet);
    EXPECT_EQ (button ("METER VIEW").getBounds(), c.meterView);
    EXPECT_EQ (button ("LEVEL MATCH").getBounds(), c.gainMatch);
    EXPECT_EQ (button ("SCOREBOARD RESET").getBounds(), c.scoreboard);

    expectHeaderButtonsAt (c.sizeIndex);

    auto& strip = editor->getCompareStrip();
    // The strip covers the whole editor from its origin, so the bounds of its children can be
    // compared as editor coordinates without conversion.
    EXPECT_EQ (strip.getBounds(), editor->getLocalBounds());
    EXPECT_EQ (strip.getConnectButton().getBounds(), c.connect);
    EXPECT_EQ (strip.getCompareButton().getBounds(), c.compare);
    EXPECT_EQ (strip.getStateLabel().getBounds(), c.state);
    EXPECT_EQ (strip.getStatusLabel().getBounds(), c.status);
}

// A knob's bounds are taller than its picture, because the value plate needs room below. The
// height from the layout row has to reach the look and feel through a property of the knob, so
// both the property and the resulting layout are checked.
TEST_P (BusEditorLayout, KnobPicturesTakeTheTopOfTheKnobAsHighAsTheirRow)
{
    const auto& c = GetParam();
    const auto& row = zarvek::bus::busLayouts()[(std::size_t) c.sizeIndex];
    for (const auto& [name, element] : { std::pair { "BUS DRIVE", zarvek::bus::BusLayout::busDriveKnob },
                                         std::pair { "IRON", zarvek::bus::BusLayout::ironKnob } })
    {
        auto& knob = slider (name);
        EXPECT_EQ ((int) knob.getProperties()["zarvekKnobHeight"], row[element].getHeight()) << name;
        // Asks the knob's own look and feel, which is what decides where the picture is drawn. The
        // picture takes the full width and starts at the knob's top.
        const auto layout = knob.getLookAndFeel().getSliderLayout (knob);
        EXPECT_EQ (layout.sliderBounds, Rect (0, 0, knob.getWidth(), row[element].getHeight())) << name;
    }
}

// Names the runs size0, size1 and size2. The index must differ between rows, because test names
// within a suite have to be unique.
INSTANTIATE_TEST_SUITE_P (Sizes, BusEditorLayout, testing::ValuesIn (sizes),
                          [] (const auto& info) { return "size" + std::to_string (info.param.sizeIndex); });

struct NearestCase
{
    int width, height, row;
};

TEST (BusLayoutRows, AWindowOfAnotherSizeTakesTheNearestRowTiesGoingToTheSmaller)
{
    // The ties are exact: (1056 + 1408) / 2 = 1232 and (510 + 680) / 2 = 595. One pixel more in
    // both directions moves to row 1, and at the upper tie one pixel of width alone is enough.
    // Sizes beyond the table take its first or last row.
    const NearestCase cases[] = {
        { 1056, 510, 0 }, { 1408, 680, 1 }, { 1760, 850, 2 },
        { 1232, 595, 0 }, // halfway between rows 0 and 1 in both dimensions
        { 1233, 596, 1 },
        { 1584, 765, 1 }, // halfway between rows 1 and 2
        { 1585, 765, 2 },
        { 300, 200, 0 }, { 4000, 2000, 2 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (zarvek::bus::nearestBusLayout (c.width, c.height), c.row) << c.width << " x " << c.height;
}

using BusEditorResizing = zarvek::test::BusEditorTest;

TEST_F (BusEditorResizing, AHostThatForcesAnotherSizeGetsTheNearestRowsPositions)
{
    // setSize() lays the editor out before it returns, so the positions can be read at once.
    editor->setSize (1233, 596);
    EXPECT_EQ (editor->getSizeIndex(), 1);
    EXPECT_EQ (button ("SWEET").getBounds(), Rect (860, 425, 104, 85));

    // One pixel back must return to row 0, so the choice depends on the current size alone and not
    // on the row used before.
    editor->setSize (1232, 595);
    EXPECT_EQ (editor->getSizeIndex(), 0);
    EXPECT_EQ (button ("SWEET").getBounds(), Rect (645, 319, 78, 64));
}
} // namespace
