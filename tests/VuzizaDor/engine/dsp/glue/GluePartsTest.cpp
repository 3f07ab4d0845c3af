#include "plugins/VuzizaDor/engine/dsp/glue/GlueBlend.h"
#include "plugins/VuzizaDor/engine/dsp/glue/GlueDetector.h"
#include "plugins/VuzizaDor/engine/dsp/glue/GlueGainComputer.h"
#include "plugins/VuzizaDor/engine/dsp/glue/GlueOscillator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
using namespace zarvek::bus;

constexpr double rate = 48000.0;

/** The depth reaches its target at one unit per 50 ms (2400 samples at
    48 kHz); above 1 its gain is 1 + 5 (depth - 1)^2: 46 at 400 %. */
TEST (GlueOscillator, DepthRampsToTheAmountAndGrowsAboveOne)
{
    GlueOscillator oscillator;
    oscillator.prepare ({ rate });
    oscillator.setAmount (400.0f);
    oscillator.startHop (480);

    struct Case { int samples; double gain; };
    const Case cases[] = { { 1200, 1.0 + 5.0 * 0.25 }, { 2400, 6.0 }, { 7200, 46.0 }, { 9600, 46.0 } };
    int done = 0;
    double gain = 0.0;
    for (const auto& c : cases)
    {
        for (; done < c.samples; ++done)
            gain = oscillator.nextDepthGain();
        EXPECT_NEAR (gain, c.gain, 1.0e-6) << c.samples;
    }
}

/** The sway is 0.5 + 0.5 sin (2 pi 0.071 t): 0.5 where the sine starts, 1 a
    quarter turn (3.52 s) later, and at a hop's start the value at the hop's time. */
TEST (GlueOscillator, SwaysAtTheSinesPhase)
{
    GlueOscillator oscillator;
    oscillator.prepare ({ rate });
    oscillator.startHop (480);
    EXPECT_DOUBLE_EQ (oscillator.takeSway(), 0.5);
    for (int i = 1; i < 169014; ++i) // 48000 / (4 x 0.071)
        oscillator.takeSway();
    EXPECT_NEAR (oscillator.takeSway(), 1.0, 1.0e-6);

    oscillator.reset();
    for (int hop = 0; hop <= 100; ++hop) // the 101st hop starts at 1 s
        oscillator.startHop (480);
    EXPECT_NEAR (oscillator.takeSway(), 0.5 + 0.5 * std::sin (2.0 * 3.141592653589793 * 0.071), 1.0e-9);
}

/** The detector hears the louder channel less 82 % of its lows below 120 Hz
    (one-pole, a = exp (-2 pi 120 / 48000)): a steady level leaves 18 %, the
    highest tone 1 - 0.82 (1 - a) / (1 + a) (its lows follow it in phase); with
    attack and release 0 the envelope is the level. */
TEST (GlueDetector, HearsTheLouderChannelLessItsLows)
{
    const double a = std::exp (-2.0 * 3.141592653589793 * 120.0 / rate);
    struct Case { const char* name; std::function<float (int)> left, right; double level; };
    const Case cases[] = {
        { "steady", [] (int) { return 1.0f; }, [] (int) { return 1.0f; }, 0.18 },
        { "highest tone", [] (int i) { return i % 2 == 0 ? 1.0f : -1.0f; }, [] (int) { return 0.0f; }, 1.0 - 0.82 * (1.0 - a) / (1.0 + a) },
        { "louder channel", [] (int) { return 0.5f; }, [] (int i) { return i % 2 == 0 ? 1.0f : -1.0f; }, 1.0 - 0.82 * (1.0 - a) / (1.0 + a) },
    };
    for (const auto& c : cases)
    {
        GlueDetector detector;
        detector.prepare ({ rate });
        float left = 0.0f, right = 0.0f;
        float* samples[] { &left, &right };
        float envelope = 0.0f;
        for (int i = 0; i < 48000; ++i)
        {
            left = c.left (i);
            right = c.right (i);
            envelope = detector.next (samples, 2, 0, 0.0f, 0.0f);
        }
        EXPECT_NEAR (envelope, c.level, 1.0e-4) << c.name;
    }
}

/** From rest, the first sample of a step to 1 gives the level 1 - 0.82 (1 - a),
    of which an attack coefficient of 0.75 lets a quarter through. */
TEST (GlueDetector, EnvelopeRisesAtTheAttack)
{
    const double a = std::exp (-2.0 * 3.141592653589793 * 120.0 / rate);
    GlueDetector detector;
    detector.prepare ({ rate });
    float one = 1.0f;
    float* samples[] { &one };
    EXPECT_NEAR (detector.next (samples, 1, 0, 0.75f, 0.99f), 0.25 * (1.0 - 0.82 * (1.0 - a)), 1.0e-6);
}

/** At full glue the knee is 1: the threshold is the character's less 20 dB,
    the slope the character's times 1.55, the limit the sum of its two limits;
    without glue the limit is 0. OPEN: -40 dB, 0.961, 18 dB; IRON: -42 dB, 1.116, 22 dB. */
TEST (GlueGainComputer, ReducesOverTheThresholdAtTheSlopeUpToTheLimit)
{
    struct Case { const char* name; float position, glue, knee, envelopeDb, reductionDb; };
    const Case cases[] = {
        { "OPEN below", 0.0f, 1.0f, 1.0f, -45.0f, 0.0f },
        { "OPEN over", 0.0f, 1.0f, 1.0f, -30.0f, 9.61f },
        { "OPEN limited", 0.0f, 1.0f, 1.0f, 0.0f, 18.0f },
        { "IRON over", 1.0f, 1.0f, 1.0f, -32.0f, 11.16f },
        { "no glue", 0.0f, 0.0f, 0.0f, 0.0f, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (GlueGainComputer::reductionDb (c.envelopeDb, GlueCharacter::at (c.position, rate), GlueShape::of (c.glue), c.knee),
                     c.reductionDb, 1.0e-4f)
            << c.name;
}

/** A steady 6 dB reduction settles at a gain of -6 dB and a make-up of
    0.8 x 6 + 1 (the character's per knee) = 5.8 dB, each within the dead band
    where a float one-pole stops moving (0.01 dB). */
TEST (GlueGainComputer, GainAndMakeUpSettleOnTheReduction)
{
    GlueGainComputer computer;
    computer.prepare ({ rate });
    for (int i = 0; i < 5 * 48000; ++i)
        computer.follow (6.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_NEAR (20.0 * std::log10 (computer.getGain()), -6.0, 0.01);
    EXPECT_NEAR (20.0 * std::log10 (computer.getMakeUp()), 5.8, 0.01);
}

/** The mix: a = (y blend + x) / (1 + 0.38 blend), then a + (y - a) wet, with
    blend = min (0.58 eased + 0.52 knee, 1.1) and wet = 0.72 knee. */
TEST (GlueBlend, MixesTheBranchInParallel)
{
    struct Case { float eased, knee, x, y, mixed; };
    const Case cases[] = {
        { 1.0f, 1.0f, 0.5f, 0.4f, 0.4736135f },
        { 0.5f, 0.0f, 0.5f, 0.4f, 0.5548550f },
        { 0.0f, 0.0f, 0.5f, 0.4f, 0.5f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (GlueBlend::Mix::at (c.eased, c.knee).of (c.x, c.y), c.mixed, 1.0e-6f) << c.eased << " " << c.knee;
}

/** A steady input's tanh branch is an offset, which the blend takes off: what
    is left is the input's own share, 0.5 / 1.418 x 0.28 at full glue. */
TEST (GlueBlend, TakesTheBranchesOffsetOff)
{
    GlueBlend blend;
    blend.prepare ({ rate });
    const auto mix = GlueBlend::Mix::at (1.0f, 1.0f);
    const auto shape = GlueShape::of (1.0f);
    const float branchTanh = std::tanh (GlueBlend::tanhInput (0.5f, 1.0f, shape));
    float out = 0.0f;
    for (int i = 0; i < 5 * 48000; ++i)
        out = blend.finish (0, 0.5f, branchTanh, shape.driveTanh, mix);
    EXPECT_NEAR (out, 0.5 / 1.418 * 0.28, 1.0e-4);
}
} // namespace
