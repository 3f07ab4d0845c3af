/*
 * Drives GainMatchLamp with a clock set by hand and reads back the text and lamp state it leaves
 * on a button. A tick passes in whether a match is running, a result counter and whether the last
 * result was a success. A changed counter starts a 2200 ms display of the result, and a running
 * match hides it without stopping its time. The last test paints the button and looks at a pixel
 * of the lamp, which is where the stored property becomes visible.
 */
#include "support/editor/FakeClock.h"
#include "support/editor/JuceEnvironment.h"
#include "ui/painting/GainMatchLamp.h"

#include <gtest/gtest.h>

namespace
{
using zarvek::GainMatchLamp;
using zarvek::test::FakeClock;

struct LampFixture : testing::Test
{
    FakeClock clock;
    // The lamp takes its time from the clock above it, so the clock must be declared first. Tests
    // move time by setting clock.now and take effect at the next tick.
    GainMatchLamp lamp { clock.source() };
    juce::TextButton button { "LEVEL MATCH" };

    void tick (bool matching, int counter, bool success) { lamp.update (button, matching, counter, success); }
    // The lamp state lives in the button's properties, where the painting code finds it. A
    // property that was never set reads as false.
    bool lit() const { return button.getProperties()[GainMatchLamp::lampProperty]; }
    juce::String text() const { return button.getButtonText(); }
};

using GainMatchLampStates = LampFixture;

TEST_F (GainMatchLampStates, IdleReadsLevelMatchWithTheLampDark)
{
    tick (false, 0, false);
    EXPECT_EQ (text(), "LEVEL MATCH");
    EXPECT_FALSE (lit());
}

TEST_F (GainMatchLampStates, MatchingBlinks350MsOnAnd350MsOff)
{
    struct Moment
    {
        double ms;
        bool lit;
    };
    // The times sit on both sides of each change: lit from 700 up to but not including 1050, dark
    // from 1050 up to 1400, then lit again.
    for (const auto& moment : { Moment { 700.0, true }, Moment { 1049.9, true }, Moment { 1050.0, false },
                                Moment { 1399.9, false }, Moment { 1400.0, true } })
    {
        clock.now = moment.ms;
        tick (true, 0, false);
        EXPECT_EQ (text(), "MATCHING");
        EXPECT_EQ (lit(), moment.lit) << "at " << moment.ms << " ms";
    }
}

TEST_F (GainMatchLampStates, ASuccessShowsDoneLitFor2200Ms)
{
    clock.now = 5000.0;
    tick (false, 1, true);
    EXPECT_EQ (text(), "DONE");
    EXPECT_TRUE (lit());

    // The result came at 5000, so it holds until 5000 + 2200 = 7200: it still shows at 7199 and
    // has gone at 7200 exactly.
    clock.now = 7199.0;
    tick (false, 1, true);
    EXPECT_EQ (text(), "DONE");

    clock.now = 7200.0;
    tick (false, 1, true);
    EXPECT_EQ (text(), "LEVEL MATCH");
    EXPECT_FALSE (lit());
}

TEST_F (GainMatchLampStates, AFailureShowsNoSignalDark)
{
    tick (false, 1, false);
    EXPECT_EQ (text(), "NO SIGNAL");
    EXPECT_FALSE (lit());
}

TEST_F (GainMatchLampStates, AnEditorOpenedAfterAMatchShowsThatResultOnItsFirstTick)
{
    // The lamp has seen no counter yet, so 5 counts as a new result. With 0, as in the idle test,
    // there is no result to show.
    tick (false, 5, true);
    EXPECT_EQ (text(), "DONE");
}

TEST_F (GainMatchLampStates, ASecondResultRestartsTheHoldTime)
{
    clock.now = 1000.0;
    tick (false, 1, true);
    clock.now = 3000.0;
    tick (false, 2, false);
    EXPECT_EQ (text(), "NO SIGNAL");

    // Counted from the first result the hold would have ended at 3200; counted from the second, at
    // 3000, it ends at 5200.
    clock.now = 5199.0;
    tick (false, 2, false);
    EXPECT_EQ (text(), "NO SIGNAL");
    clock.now = 5200.0;
    tick (false, 2, false);
    EXPECT_EQ (text(), "LEVEL MATCH");
}

TEST_F (GainMatchLampStates, MatchingWinsOverAHeldResultWhichShowsForWhatIsLeftAfterwards)
{
    clock.now = 1000.0;
    tick (true, 1, true);
    EXPECT_EQ (text(), "MATCHING");

    // The hold began at 1000, while "MATCHING" was covering it. At 2000 it therefore has 1200 ms
    // left and ends at 3200, not at 4200.
    clock.now = 2000.0;
    tick (false, 1, true);
    EXPECT_EQ (text(), "DONE");

    clock.now = 3200.0;
    tick (false, 1, true);
    EXPECT_EQ (text(), "LEVEL MATCH");
}

TEST (MatchLampPaint, LightsTheLampForThePropertyOrWhileHeldDown)
{
    juce::TextButton button ("DONE");
    button.setSize (99, 51);

    // The lamp window's middle: x = 0.2 x 99 + 0.0163 x 99 + 0.0575 x 99 / 2, y = 0.444 x 51 + 0.0035 x 51 + 0.112 x 51 / 2.
    const auto lampPixel = [&button] (bool down)
    {
        // The image is created without being cleared, so it is filled with black to give the dark
        // reading a known background.
        juce::Image canvas (juce::Image::ARGB, 99, 51, false);
        canvas.clear (canvas.getBounds(), juce::Colours::black);
        juce::Graphics g (canvas);
        zarvek::paintMatchLamp (g, button, {}, false, down);
        // The sums above come to about 24.26 and 25.68, which puts the lamp's middle in this
        // pixel.
        return canvas.getPixelAt (24, 25);
    };

    // No property is set yet, so the first reading must be dark, and only holding the button down
    // lights the lamp.
    EXPECT_LT (lampPixel (false).getGreen(), 40);
    EXPECT_GT (lampPixel (true).getGreen(), 200);

    button.getProperties().set (GainMatchLamp::lampProperty, true);
    EXPECT_GT (lampPixel (false).getGreen(), 200);
}
} // namespace
