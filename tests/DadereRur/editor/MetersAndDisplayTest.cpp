// The LED meters and the dot-matrix name display, from processor values to pixels.

#include "EditorFixture.h"
#include "plugins/DadereRur/editor/LedMeter.h"
#include "plugins/DadereRur/editor/NameDisplay.h"
#include "plugins/DadereRur/engine/parameters/ParameterIds.h"
#include "ui/options/EditorSettings.h"

#include <cmath>

namespace
{
float fromDb (float db) { return std::pow (10.0f, db / 20.0f); }

struct LedCase
{
    float level;
    int lit;
};

// 22 LEDs over 54 dB, the top one at full scale: lit = round (22 (dB + 54) / 54).
const LedCase leds[] = {
    { 0.0f, 0 },           // -100 dB
    { 1.0f, 22 },
    { 2.0f, 22 },          // over full scale
    { fromDb (-27.0f), 11 },
    { fromDb (-54.0f), 0 },
    { fromDb (-51.0f), 1 }, // 1.22
    { fromDb (-3.0f), 21 }, // 20.78
};

TEST (LedMeter, LitLedsFollowTheLevelInDecibels)
{
    for (const auto& c : leds)
        EXPECT_EQ (zarvek::pre::litLedCount (c.level), c.lit) << c.level;
}

TEST (LedMeter, FifteenGreenFourAmberThreeRedFromTheBottom)
{
    using zarvek::pre::ledColourIndex;
    for (int j = 0; j < 22; ++j)
    {
        EXPECT_EQ (ledColourIndex (j, 22), j < 15 ? 1 : (j < 19 ? 2 : 3)) << j;
        EXPECT_EQ (ledColourIndex (j, j), 0) << j; // at and above the lit count: dark
    }
}

/** A picture of the editor as the host's window shows it. */
juce::Image snapshot (juce::Component& editor)
{
    return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
}

bool isLitGreen (juce::Colour c)
{
    return c.getGreen() > 120 && c.getGreen() > c.getRed() + 40;
}

class PreEditorPictures : public zarvek::test::PreEditorTest
{
protected:
    void SetUp() override
    {
        close();
        zarvek::EditorSettings (zarvek::DadereRurAudioProcessorEditor::settingsApplicationName)
            .setInt (zarvek::EditorSettings::interfaceSizeKey, 0);
        open();
    }
};

TEST_F (PreEditorPictures, TheInputMeterLightsElevenLedsAtMinus27Db)
{
    processor->inputPeakMeter = fromDb (-27.0f);
    tick();
    const auto picture = snapshot (*editor);

    // IN PEAK housing (213, 176, 55, 168): LED j of the left column is 7 x 5 at
    // (230, 323 - 6.238 j), the right column 17 units further.
    const auto ledCentre = [] (int j, int column) { return juce::Point<int> (233 + 17 * column, juce::roundToInt (325.5f - 6.2381f * (float) j)); };
    for (int column = 0; column < 2; ++column)
    {
        EXPECT_TRUE (isLitGreen (picture.getPixelAt (ledCentre (10, column).x, ledCentre (10, column).y))) << column;
        EXPECT_FALSE (isLitGreen (picture.getPixelAt (ledCentre (11, column).x, ledCentre (11, column).y))) << column;
    }
    // The output meter shows nothing.
    EXPECT_FALSE (isLitGreen (picture.getPixelAt (808, 325)));
}

/** The brightest blue of the name display's inner area. */
int brightestDot (const juce::Image& picture)
{
    int brightest = 0;
    for (int y = 367; y < 373 + 16; ++y)
        for (int x = 309; x < 309 + 438; ++x)
            brightest = std::max (brightest, (int) picture.getPixelAt (x, y).getBlue());
    return brightest;
}

TEST_F (PreEditorPictures, TheNameDisplayIsDarkInTheMiddleOfItsCrossFade)
{
    const int settled = brightestDot (snapshot (*editor));
    EXPECT_GT (settled, 150);

    setFromHost (zarvek::pre::ids::character, 3.0f);
    tick();
    advance (0.5 * zarvek::pre::NameCrossFade::fadeMs);
    tick();
    EXPECT_LT (brightestDot (snapshot (*editor)), 60);

    advance (0.5 * zarvek::pre::NameCrossFade::fadeMs);
    tick();
    EXPECT_GT (brightestDot (snapshot (*editor)), 150);
}

TEST_F (PreEditorPictures, TheOptionsPageShowsNeitherMetersNorTheName)
{
    click (button ("HEADER OPTIONS"));
    tick();
    const auto quiet = snapshot (*editor);

    processor->inputPeakMeter = 1.0f;
    processor->outputPeakMeter = 1.0f;
    setFromHost (zarvek::pre::ids::character, 5.0f);
    tick();
    advance (zarvek::pre::NameCrossFade::fadeMs);
    tick();
    const auto loud = snapshot (*editor);

    for (int y = 0; y < quiet.getHeight(); ++y)
        for (int x = 0; x < quiet.getWidth(); ++x)
            ASSERT_EQ (quiet.getPixelAt (x, y), loud.getPixelAt (x, y)) << x << " " << y;
}

TEST (DotMatrix, AnEmptyTextDrawsNothing)
{
    juce::Image image (juce::Image::ARGB, 100, 20, true);
    juce::Graphics g (image);
    const zarvek::pre::DotMatrix matrix { g, { 0, 0, 100, 20 }, 2.0f, 1.2f };
    matrix.drawText ("", 1.0f);
    matrix.drawText ("FAST", 0.0005f); // below the visible alpha
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0);
}
} // namespace
