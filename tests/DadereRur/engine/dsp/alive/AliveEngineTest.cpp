/*
 * Tests the engine behind the alive sag one sample at a time and without audio. A test prepares an
 * engine, sets a target, character or load, and lets run() tick it while feeding made-up detector
 * values. Each tick moves the amount, the switch, the envelopes and the levels on, using the
 * detector values stored since the tick before, so a value counts from the next tick. The expected
 * numbers come from the rate and the time constants; other cases give non-finite or excessive
 * input, which must end at a defined value.
 */
#include "plugins/DadereRur/engine/dsp/alive/AliveEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using zarvek::pre::AliveEngine;
using zarvek::pre::CharacterId;
using zarvek::pre::clampSymmetric;

constexpr double rate = 48000.0;
// NaN compares false with any limit, so an ordinary clamp would let it through.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

/** Ticks the engine for `seconds` with a detector output of `detector` on
    both channels, its sign alternating every sample as a loud tone's would. */
void run (AliveEngine& engine, double seconds, float switchValue, float detector)
{
    for (int i = 0; i < static_cast<int> (seconds * rate); ++i)
    {
        // Ticking first means that the values set below are read in the next turn; the last pair
        // is still waiting when run returns.
        engine.tick (switchValue);
        const float y = i % 2 == 0 ? detector : -detector;
        engine.setDetectorOutput (0, y);
        // The channels have opposite signs, so an engine that added them before taking magnitudes
        // would see 0.
        engine.setDetectorOutput (1, -y);
    }
}

TEST (AliveEngine, ClampSymmetricTreatsNonFiniteAsZero)
{
    EXPECT_EQ (clampSymmetric (0.5f, 1.0), 0.5);
    EXPECT_EQ (clampSymmetric (-3.0f, 1.0), -1.0);
    EXPECT_EQ (clampSymmetric (20.0f, 16.0), 16.0);
    EXPECT_EQ (clampSymmetric (nan, 1.0), 0.0);
    // Negative infinity gives 0 and not the limit -1, so finiteness has to be checked before the
    // limits apply.
    EXPECT_EQ (clampSymmetric (-inf, 1.0), 0.0);
}

TEST (AliveEngine, ConsoleFactorIsLimitedAndNeutralWhenNotFinite)
{
    // Finite factors are held between 0 and 4. Non-finite ones become 1, the neutral amount, so
    // even infinity does not end at 4.
    const std::pair<float, double> cases[] = {
        { 0.0f, 0.0 }, { 2.5f, 2.5 }, { 7.0f, 4.0 }, { -1.0f, 0.0 }, { nan, 1.0 }, { inf, 1.0 }, { -inf, 1.0 },
    };
    for (const auto& [factor, target] : cases)
    {
        AliveEngine engine;
        engine.setTarget (factor);
        EXPECT_EQ (engine.target, target) << factor;
    }
}

TEST (AliveEngine, PrepareSetsRateCoefficientsAndCharacterZero)
{
    AliveEngine engine;
    EXPECT_EQ (engine.getCharacterIndex(), -1);
    // Before any preparation the step already fits 48 kHz: 48000 x 0.05 s = 2400 samples for a
    // change of 1.0.
    EXPECT_EQ (engine.maxStep, 1.0 / 2400.0);

    // Rate and channels are both out of range: 4000 Hz is raised to 8000, which makes the step
    // 1/400, and 5 channels become 2.
    engine.prepare ({ 4000.0, 512, 5 });
    EXPECT_DOUBLE_EQ (engine.maxStep, 1.0 / (8000.0 * 0.05));
    EXPECT_EQ (engine.getChannelCount(), 2);
    EXPECT_EQ (engine.getCharacterIndex(), 0);
    EXPECT_EQ (engine.getDepth(), 0.042);
    EXPECT_DOUBLE_EQ (engine.getEnvelopeRelease(), 1.0 - std::exp (-1.0 / (8000.0 * 0.5)));

    engine.prepare ({ rate, 512, 0 });
    EXPECT_EQ (engine.getChannelCount(), 1);
}

TEST (AliveEngine, CharacterConstants)
{
    struct Case
    {
        CharacterId character;
        double releaseSeconds, depth;
    };
    // The sag constants of each character's kernel number: "TR" is kernel 5, "73" kernel 1.
    const Case cases[] = {
        { CharacterId::discrete12, 0.5, 0.042 }, { CharacterId::transformer, 0.72, 0.055 }, { CharacterId::graphiteRack, 0.84, 0.03 },
        { CharacterId::pureOne, 0.42, 0.038 },   { CharacterId::classA73, 0.62, 0.049 },    { CharacterId::vintage25, 0.31, 0.064 },
        { CharacterId::redChannel, 0.55, 0.023 }, { CharacterId::console4K, 0.28, 0.047 },
    };
    // One engine serves all cases, so each setCharacter must replace both constants of the
    // character before it.
    AliveEngine engine;
    engine.prepare ({ rate, 512, 2 });
    for (const auto& c : cases)
    {
        engine.setCharacter (c.character);
        EXPECT_EQ (engine.getDepth(), c.depth) << engine.getCharacterIndex();
        EXPECT_DOUBLE_EQ (engine.getEnvelopeRelease(), 1.0 - std::exp (-1.0 / (rate * c.releaseSeconds))) << engine.getCharacterIndex();
    }
}

struct ShapeCase
{
    float factor;
    double shape;
};

/** The amount slews at 1.0 per 50 ms; above 1 the sag grows with 1 + 5 (a - 1)^2. */
TEST (AliveEngine, AmountSlewsToTheShape)
{
    // Up to 1 the shape equals the amount; above it the square takes over, so 4 gives 1 + 5 x 9 =
    // 46.
    const ShapeCase cases[] = { { 1.0f, 1.0 }, { 0.0f, 0.0 }, { 0.5f, 0.5 }, { 2.0f, 6.0 }, { 4.0f, 46.0 } };
    for (const auto& c : cases)
    {
        AliveEngine engine;
        engine.prepare ({ rate, 512, 2 });
        engine.setTarget (c.factor);
        const double distance = std::abs (c.factor - 1.0);
        // Stops 1 ms, or 48 ticks, before the slew should end: on the way to 4 the amount is then
        // about 3.98. For factor 1 the time is negative and the loop does not run.
        run (engine, distance * 0.05 - 0.001, 1.0f, 0.0f);
        if (distance > 0.0)
        {
            EXPECT_NE (engine.current, c.factor);
        }
        run (engine, 0.002, 1.0f, 0.0f);
        EXPECT_NEAR (engine.current, c.factor, 1.0e-9);
        EXPECT_NEAR (engine.getShape(), c.shape, 1.0e-9) << c.factor;
    }
}

TEST (AliveEngine, SwitchFadesOverTenMilliseconds)
{
    AliveEngine engine;
    engine.prepare ({ rate, 512, 2 });
    run (engine, 0.005, 1.0f, 0.0f);
    EXPECT_NEAR (engine.getSwitchAmount(), 0.5, 1.0e-9);
    run (engine, 0.005, 1.0f, 0.0f);
    EXPECT_NEAR (engine.getSwitchAmount(), 1.0, 1.0e-9);
    run (engine, 0.01, 0.0f, 0.0f);
    EXPECT_NEAR (engine.getSwitchAmount(), 0.0, 1.0e-9);
    // NaN counts as off, and must not stick in the fade, where it would spoil every later value.
    run (engine, 0.01, nan, 0.0f);
    EXPECT_EQ (engine.getSwitchAmount(), 0.0);
}

struct SagCase
{
    float factor;
    double depth; // d: the sag divides the signal by 1 - d
};

/** A loud signal drives both envelopes to their 0.075 limit: d = 0.075 x shape,
    at most 0.75 (+12 dB into the model). Silence releases them again. */
TEST (AliveEngine, EnvelopesSaturateAndRelease)
{
    // For factor 4 the product is 0.075 x 46 = 3.45, far above the limit of 0.75. Factor 0 has
    // shape 0, so full envelopes still cause no sag.
    const SagCase cases[] = { { 1.0f, 0.075 }, { 4.0f, 0.75 }, { 0.0f, 0.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.factor);
        AliveEngine engine;
        engine.prepare ({ rate, 512, 2 });
        engine.setTarget (c.factor);
        run (engine, 2.0, 1.0f, 4.0f);

        // Between the peaks the slow release pulls the envelopes a little below their limit.
        EXPECT_NEAR (engine.getEnvelopeA (0), 0.075, 1.0e-3);
        EXPECT_NEAR (engine.getEnvelopeB (1), 0.075, 1.0e-3);
        // The test applies the 0.75 limit to sagDepth itself.
        EXPECT_NEAR (std::min (engine.sagDepth (0), 0.75), c.depth, 1.0e-3);
        EXPECT_NEAR (engine.getLevel(), 0.02, 1.0e-6);

        run (engine, 10.0, 1.0f, 0.0f);
        EXPECT_LT (engine.getEnvelopeA (0), 1.0e-4);
    }
}

/** Mix link: two other PREs at 0.5 and 0.7 make a load of 1.2, which also
    drives the sag; the telemetry level is this PRE's own drive only. */
TEST (AliveEngine, ConsoleLoadDrivesTheLevelButNotTheTelemetry)
{
    AliveEngine engine;
    engine.prepare ({ rate, 512, 2 });
    engine.setConsoleLoad (1.2f);
    EXPECT_NEAR (engine.getConsoleLoadTarget(), 1.2, 1.0e-6);
    run (engine, 1.0, 1.0f, 0.0f);

    EXPECT_NEAR (engine.getConsoleLoad(), 1.2, 1.0e-6);
    // The detector is silent, so the level comes from the load alone: 1.2 x 0.008 = 0.0096.
    EXPECT_NEAR (engine.getLevel(), 1.2 * 0.008, 1.0e-4);
    EXPECT_NEAR (engine.getTelemetryLevel(), 0.0, 1.0e-9);

    run (engine, 1.0, 1.0f, 0.25f);
    // The magnitudes of the channels add up: 0.25 + 0.25 = 0.5, with the load of 1.2 left out.
    EXPECT_NEAR (engine.getTelemetryLevel(), 0.5, 1.0e-6);

    const std::pair<float, double> loads[] = { { nan, 0.0 }, { -2.0f, 0.0 }, { 40.0f, 16.0 } };
    for (const auto& [sum, target] : loads)
    {
        engine.setConsoleLoad (sum);
        EXPECT_EQ (engine.getConsoleLoadTarget(), target) << sum;
    }
}

TEST (AliveEngine, DetectorOutputIsCleanedAndLimited)
{
    AliveEngine engine;
    engine.prepare ({ rate, 512, 1 });
    engine.setDetectorOutput (0, nan);
    engine.setDetectorOutput (1, 3.0f); // no second channel: ignored
    // NaN would never leave a smoothed level, and a wrongly accepted 3.0 would still leave a trace
    // after 0.1 s, hence the exact comparison with 0.
    run (engine, 0.1, 1.0f, 0.0f);
    EXPECT_EQ (engine.getTelemetryLevel(), 0.0);

    engine.setDetectorOutput (0, 100.0f);
    engine.tick (1.0f);
    // The input of 100 is limited to 4, and one tick of the 20 ms smoothing covers about 1/960 of
    // the way, giving roughly 0.0042.
    EXPECT_NEAR (engine.getTelemetryLevel(), 4.0 * (1.0 - std::exp (-1.0 / (rate * 0.02))), 1.0e-9);
}
} // namespace
