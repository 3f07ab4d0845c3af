// The dot-matrix status line: its cell size and where it lights dots.

#include "plugins/VuzizaDor/editor/ConsoleMatrixLabel.h"
#include "support/editor/JuceEnvironment.h"

#include <gtest/gtest.h>

namespace
{
using zarvek::console::ConsoleMatrixLabel;

struct CellCase
{
    float width, height;
    int characters;
    float cell;
};

TEST (ConsoleMatrixLabel, TheCellKeepsItsWidthShareUntilTheTextOrTheRowsNoLongerFit)
{
    const CellCase cases[] = {
        { 446.0f, 19.0f, 37, 446.0f / 360.0f * 1.6f }, // the strip's label: up to 37 characters keep it
        { 446.0f, 19.0f, 38, 446.0f / 227.0f },         // longer texts shrink to the width
        { 1000.0f, 16.0f, 3, 2.0f },                    // seven rows and a margin fill the height
        { 100.0f, 50.0f, 0, 100.0f / 360.0f * 1.6f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (ConsoleMatrixLabel::cellSize (c.width, c.height, c.characters), c.cell) << c.characters;
}

/** The label painted on its own into a transparent picture. */
juce::Image paintLabel (const juce::String& text, juce::Justification justification, int width, int height)
{
    ConsoleMatrixLabel label;
    label.setSize (width, height);
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (justification);
    label.setColour (juce::Label::textColourId, juce::Colour (0xff4aded8));

    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    label.paint (g);
    return image;
}

TEST (ConsoleMatrixLabel, AnEmptyTextDrawsNeitherGridNorDots)
{
    const auto image = paintLabel ({}, juce::Justification::centred, 446, 19);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;
}

TEST (ConsoleMatrixLabel, LitDotsFollowTheGlyphsOverAFaintGrid)
{
    // 3600 x 80: cells of 10 pixels (the height limits them), dots of 6.5, rows from y 5.
    // "i" is drawn as "I", centred: its five columns start at (3600 - 50) / 2 = 1775.
    const auto image = paintLabel ("i", juce::Justification::centred, 3600, 80);
    const auto dotCentre = [] (float left, int row) { return juce::Point<int> ((int) (left + 3.25f), (int) (5.0f + 10.0f * (float) row + 3.25f)); };

    const auto lit = [&] (int column, int row)
    {
        const auto p = dotCentre (1775.0f + 10.0f * (float) column, row);
        return image.getPixelAt (p.x, p.y).getAlpha() > 200;
    };
    EXPECT_TRUE (lit (0, 0));  // the top bar
    EXPECT_TRUE (lit (4, 0));
    EXPECT_TRUE (lit (2, 3));  // the stem
    EXPECT_FALSE (lit (0, 3));
    EXPECT_TRUE (lit (0, 6));  // the foot

    // The lit core is the text colour lifted towards white.
    const auto core = image.getPixelAt (dotCentre (1795.0f, 3).x, dotCentre (1795.0f, 3).y);
    EXPECT_NEAR (core.getRed(), 255 - (int) ((255 - 0x4a) * 0.78125f), 2);

    // The unlit grid starts at the label's left edge, independent of the text.
    const auto grid = image.getPixelAt (dotCentre (0.0f, 0).x, dotCentre (0.0f, 0).y);
    EXPECT_GT (grid.getAlpha(), 0);
    EXPECT_LT (grid.getAlpha(), 30);
    EXPECT_EQ (image.getPixelAt (3599, 40).getAlpha(), 0); // between rows: nothing
}

TEST (ConsoleMatrixLabel, RightJustifiedTextEndsAtTheRightEdge)
{
    const auto image = paintLabel ("1", juce::Justification::centredRight, 3600, 80);
    // "1" lights the middle column in its top row: the column starts at 3600 - 50 + 20.
    EXPECT_GT (image.getPixelAt (3573, 8).getAlpha(), 200);
    EXPECT_LT (image.getPixelAt (3553, 8).getAlpha(), 30);
}
} // namespace
