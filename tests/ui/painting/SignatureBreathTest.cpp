/*
 * Drives SignatureBreath with a hand-set clock and checks when breaths start, end and repeat,
 * which environment switches stop them, and what colour the mark takes. A breath reads its time
 * from the clock's source, so tests move clock.now and then call update, which starts or ends
 * breaths and returns whether a repaint is wanted. Painting follows the clock too, but a breath
 * must first have been started by update. The environment switches are set before the breath is
 * constructed.
 */
#include "support/editor/FakeClock.h"
#include "support/editor/JuceEnvironment.h"
#include "support/processes/ScopedEnvironment.h"
#include "ui/painting/SignatureBreath.h"

#include <gtest/gtest.h>

namespace
{
using zarvek::SignatureBreath;
using zarvek::test::FakeClock;
using zarvek::test::ScopedEnvironment;

/** No motion switches from the machine running the test. */
struct BreathFixture : testing::Test
{
    // Fixture members exist before the test body runs, so both switches are in place when a test
    // constructs its breath, and the clock outlives the breath that reads it.
    ScopedEnvironment reduceMotion { "ZARVEK_REDUCE_MOTION", nullptr };
    ScopedEnvironment preview { "ZARVEK_SIGNATURE_BREATH_PREVIEW", nullptr };
    FakeClock clock;
};

using SignatureBreathTiming = BreathFixture;

TEST_F (SignatureBreathTiming, TheFirstBreathWaitsSixSecondsAfterConstruction)
{
    SignatureBreath breath (clock.source());
    const double created = clock.now;

    // The due time is inclusive: 5999 ms is too early, 6000 ms starts the breath.
    clock.now = created + 5999.0;
    EXPECT_FALSE (breath.update (1.0f));
    EXPECT_FALSE (breath.isBreathing());

    clock.now = created + 6000.0;
    EXPECT_TRUE (breath.update (1.0f));
    EXPECT_TRUE (breath.isBreathing());
}

TEST_F (SignatureBreathTiming, SilenceAtTheDueTimePostponesByFourSeconds)
{
    SignatureBreath breath (clock.source());
    clock.now += 6000.0;

    // The level threshold is inclusive as well: 0.0249 counts as silence, 0.025 is enough. Due at
    // 6000 ms, the breath moves to 10000 ms, and even full level at 9999 ms does not bring it
    // forward.
    EXPECT_FALSE (breath.update (0.0249f));
    EXPECT_FALSE (breath.isBreathing());
    EXPECT_DOUBLE_EQ (breath.getNextBreathMs(), clock.now + 4000.0);

    clock.now += 3999.0;
    EXPECT_FALSE (breath.update (1.0f));
    clock.now += 1.0;
    EXPECT_TRUE (breath.update (0.025f));
    EXPECT_TRUE (breath.isBreathing());
}

TEST_F (SignatureBreathTiming, BreathsLastTwoPointFourSecondsAndFollowTheFixedIntervals)
{
    SignatureBreath breath (clock.source());
    clock.now += 6000.0;
    ASSERT_TRUE (breath.update (1.0f));

    // Every tick of a running breath asks for a repaint; the one that ends it too.
    clock.now += 2400.0;
    EXPECT_TRUE (breath.update (1.0f));
    EXPECT_TRUE (breath.isBreathing());
    clock.now += 1.0;
    EXPECT_TRUE (breath.update (1.0f));
    EXPECT_FALSE (breath.isBreathing());
    EXPECT_NEAR (breath.getNextBreathMs() - clock.now, 18770.0, 1.0);

    clock.now += 33.0;
    EXPECT_FALSE (breath.update (1.0f));

    clock.now = breath.getNextBreathMs();
    ASSERT_TRUE (breath.update (1.0f));
    clock.now += 2401.0;
    // The result is not needed, but the call is: update ends the breath and sets the next due time
    // read below.
    breath.update (1.0f);
    EXPECT_NEAR (breath.getNextBreathMs() - clock.now, 27052.0, 1.0);
}

struct MotionSwitchCase
{
    // For both switches, a null pointer stands for a variable that is not set.
    const char* reduceMotion;
    const char* preview;
    bool moves;
};

// Does not build on BreathFixture, because each case supplies its own values for both switches.
class SignatureBreathSwitches : public testing::TestWithParam<MotionSwitchCase> {};

TEST_P (SignatureBreathSwitches, DecideWhetherTheMarkEverBreathes)
{
    const auto& c = GetParam();
    const ScopedEnvironment reduceMotion ("ZARVEK_REDUCE_MOTION", c.reduceMotion);
    const ScopedEnvironment preview ("ZARVEK_SIGNATURE_BREATH_PREVIEW", c.preview);
    FakeClock clock;
    SignatureBreath breath (clock.source());

    clock.now += 6000.0;
    EXPECT_EQ (breath.update (1.0f), c.moves);
    EXPECT_EQ (breath.isBreathing(), c.moves);
}

// Among these cases a switch stops the motion only when it is exactly "1". Both "0" and "yes"
// leave the mark breathing.
INSTANTIATE_TEST_SUITE_P (Environment, SignatureBreathSwitches,
                          testing::Values (MotionSwitchCase { "1", nullptr, false }, MotionSwitchCase { "0", nullptr, true },
                                           MotionSwitchCase { "", nullptr, true }, MotionSwitchCase { "yes", nullptr, true },
                                           MotionSwitchCase { nullptr, "1", false }, MotionSwitchCase { nullptr, "0", true }));

/** A 10 x 10 opaque mark painted 1:1 over black. */
struct SignaturePaint : BreathFixture
{
    // Returns the centre pixel after one paint. The artwork is plain white, so the colour read
    // back comes from the tints and their opacities. It never calls update, so the caller decides
    // whether a breath is running.
    juce::Colour paintCentre (SignatureBreath& breath, float aliveAmount)
    {
        juce::Image artwork (juce::Image::ARGB, 10, 10, true);
        artwork.clear (artwork.getBounds(), juce::Colours::white);
        breath.setImage (artwork);

        juce::Image canvas (juce::Image::ARGB, 10, 10, false);
        canvas.clear (canvas.getBounds(), juce::Colours::black);
        {
            // The graphics context is closed before the pixel is read, so that all drawing has
            // reached the canvas.
            juce::Graphics g (canvas);
            breath.paint (g, { 0, 0, 10, 10 }, aliveAmount);
        }
        return canvas.getPixelAt (5, 5);
    }
};

void expectColour (juce::Colour actual, int r, int g, int b)
{
    EXPECT_NEAR (actual.getRed(), r, 3);
    EXPECT_NEAR (actual.getGreen(), g, 3);
    EXPECT_NEAR (actual.getBlue(), b, 3);
}

TEST_F (SignaturePaint, BetweenBreathsOnlyTheIvoryBaseShowsAtOpacity086)
{
    SignatureBreath breath (clock.source());
    // 0.86 x (232, 228, 217)
    expectColour (paintCentre (breath, 0.0f), 200, 196, 187);
}

TEST_F (SignaturePaint, AliveTintsThePlainMarkCyanThenAmber)
{
    // The red channel, traced: 0.86 x 232 = 199.5, then 0.56 x 199.5 + 0.44 x 74 = 144.3, then
    // 0.82 x 144.3 + 0.18 x 238 = 161.
    SignatureBreath breath (clock.source());
    // Base, then cyan (74, 222, 216) at 0.44, then amber (238, 183, 112) at 0.18.
    expectColour (paintCentre (breath, 1.0f), 161, 203, 184);
}

TEST_F (SignaturePaint, MidBreathTheWarmWashAndSweepLightTheMark)
{
    SignatureBreath breath (clock.source());
    clock.now += 6000.0;
    // Only this update starts the breath; the later paints see it progress through the clock
    // alone, 1200 of 2400 ms being p = 0.5. The alive amount stays 0, which keeps cyan and amber
    // out of the sums.
    ASSERT_TRUE (breath.update (1.0f));

    // p = 0: the envelope is 0, the mark is plain.
    expectColour (paintCentre (breath, 0.0f), 200, 196, 187);

    // p = 0.5: envelope 1, depth 1, strength 1; the centre lies in the band.
    // Base, warm (255, 248, 232) at 0.28, then warm at 0.68.
    clock.now += 1200.0;
    // The red channel, traced: 0.72 x 199.5 + 0.28 x 255 = 215, then 0.32 x 215 + 0.68 x 255 =
    // 242.
    expectColour (paintCentre (breath, 0.0f), 242, 236, 222);

    // p = 1: the envelope is 0 again.
    clock.now += 1200.0;
    expectColour (paintCentre (breath, 0.0f), 200, 196, 187);
}

TEST_F (SignaturePaint, WithoutAPictureNothingIsDrawn)
{
    SignatureBreath breath (clock.source());
    breath.setImage ({});
    // Cleared to transparent, so any drawing would show in the final comparison. The full alive
    // amount makes sure that the tints, too, draw nothing without a picture.
    juce::Image canvas (juce::Image::ARGB, 4, 4, true);
    {
        juce::Graphics g (canvas);
        breath.paint (g, { 0, 0, 4, 4 }, 1.0f);
    }
    EXPECT_EQ (canvas.getPixelAt (2, 2), juce::Colour (0x00000000));
}
} // namespace
