/*
 * Checks how a width picks one of three header rows or a window size index, where the header's
 * parts lie in those rows, and which window size fits a given space. Tables of inputs and expected
 * results sit on both sides of the thresholds, so moving a limit by one pixel fails a case. One
 * test depends on the machine, since it asks for a real display.
 */
#include "support/editor/JuceEnvironment.h"
#include "ui/HeaderLayout.h"
#include "ui/painting/PanelCaptions.h"
#include "ui/options/WindowSize.h"

#include <gtest/gtest.h>

namespace
{
struct NearestRow
{
    int requestedWidth;
    int rowWidth;
};

class HeaderLayoutFor : public testing::TestWithParam<NearestRow> {};

TEST_P (HeaderLayoutFor, PicksTheNearestRowAndTheSmallerOneOnATie)
{
    // For example, 1233 is 177 away from 1056 but 175 from 1408, so it takes the wider row. Widths
    // beyond the ends take the end rows: -100 gives 1056 and 5000 gives 1760.
    EXPECT_EQ (zarvek::headerLayoutFor (GetParam().requestedWidth).width, GetParam().rowWidth);
}

// 1232 and 1584 lie exactly between two rows.
INSTANTIATE_TEST_SUITE_P (Boundaries, HeaderLayoutFor,
                          testing::Values (NearestRow { 0, 1056 }, NearestRow { 1056, 1056 }, NearestRow { 1232, 1056 },
                                           NearestRow { 1233, 1408 }, NearestRow { 1408, 1408 }, NearestRow { 1584, 1408 },
                                           NearestRow { 1585, 1760 }, NearestRow { 1760, 1760 }, NearestRow { 5000, 1760 },
                                           NearestRow { -100, 1056 }));

TEST (HeaderLayout, RowsHoldTheArtworksRectangles)
{
    // The rows hold whole pixels, so one is not an exact multiple of another: the mark's left edge
    // of 67 would be 83.75 at 1760 and stands there as 84.
    const auto& middle = zarvek::headerLayoutFor (1408);
    EXPECT_EQ (middle.mark, juce::Rectangle<int> (67, 34, 54, 59));
    EXPECT_EQ (middle.titleBlock, juce::Rectangle<int> (139, 34, 186, 59));
    EXPECT_EQ (middle.plates[0], juce::Rectangle<int> (338, 30, 132, 68));
    EXPECT_EQ (middle.plates[4], juce::Rectangle<int> (1126, 30, 132, 68));

    const auto& largest = zarvek::headerLayoutFor (1760);
    EXPECT_EQ (largest.mark, juce::Rectangle<int> (84, 42, 67, 74));
    EXPECT_EQ (largest.plates[2], juce::Rectangle<int> (915, 37, 165, 85));

    const auto& smallest = zarvek::headerLayoutFor (1056);
    EXPECT_EQ (smallest.plates[1], juce::Rectangle<int> (401, 22, 99, 51));
    EXPECT_EQ (smallest.plates[3], juce::Rectangle<int> (697, 22, 99, 51));
}

struct SizeIndexCase
{
    int width;
    int index;
};

class SizeIndexForWidth : public testing::TestWithParam<SizeIndexCase> {};

// A limit belongs to the size above it: 1099 gives 0 and 1100 gives 1, 1499 gives 1 and 1500 gives
// 2.
TEST_P (SizeIndexForWidth, SplitsAt1100And1500)
{
    EXPECT_EQ (zarvek::sizeIndexForWidth (GetParam().width), GetParam().index);
}

INSTANTIATE_TEST_SUITE_P (Boundaries, SizeIndexForWidth,
                          testing::Values (SizeIndexCase { 1056, 0 }, SizeIndexCase { 1099, 0 }, SizeIndexCase { 1100, 1 },
                                           SizeIndexCase { 1408, 1 }, SizeIndexCase { 1499, 1 }, SizeIndexCase { 1500, 2 },
                                           SizeIndexCase { 1760, 2 }));

TEST (FittingWindowSize, WithoutADisplayIsTheLargestWindowSize)
{
    juce::Component offScreen;
    const auto fitted = zarvek::fittingWindowSize (offScreen);
    // Without a display the result is fixed and checked exactly. With one it depends on the
    // screen, so it need only be positive.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        EXPECT_EQ (fitted, juce::Point<int> (1760, 850));
    else
        EXPECT_GT (fitted.x, 0) << "on a display the size is measured (see the display tests)";
}
struct FittingCase
{
    int requested;
    // The room available, which a size must not exceed in width or in height.
    juce::Point<int> fitting;
    int index;
};

TEST (LargestFittingSize, TheLargestUpToTheRequestThatFitsAndAlwaysTheSmallest)
{
    // Index 2 needs 1760 x 850 and index 1 needs 1408 x 680. A space of 1407 x 4000 is one pixel
    // too narrow for index 1, and its spare height does not help, so the result is 0.
    const FittingCase cases[] = {
        { 2, { 1760, 850 }, 2 },
        { 2, { 1760, 849 }, 1 },   // one pixel short in height
        { 2, { 1408, 680 }, 1 },
        { 1, { 1407, 4000 }, 0 },
        { 2, { 500, 300 }, 0 },    // even the smallest does not fit: still the smallest
        { 0, { 4000, 4000 }, 0 },  // never larger than asked
        { 7, { 4000, 4000 }, 2 },  // requests outside 0..2 are brought into it
        { -1, { 4000, 4000 }, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (zarvek::largestFittingSizeIndex (c.requested, c.fitting), c.index) << c.requested << " in " << c.fitting.toString();
}
} // namespace
