#include "plugins/VuzizaDor/engine/dsp/glue/GlueStage.h"

#include "../SteadyPiece.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using zarvek::StageSpec;
using zarvek::bus::GlueStage;

constexpr double rate = 48000.0;
constexpr int piece = 480;

/** What a run holds steady besides "glue". */
struct Settings
{
    float characterPosition = 0.0f;
    bool aliveOn = false;
    float busAlivePercent = 100.0f;
    float effectiveLoad = 0.0f;
};

/** One piece through the stage with the settings. */
void process (GlueStage& glue, juce::AudioBuffer<float>& piece, const Settings& settings)
{
    glue.setAlive (settings.aliveOn, settings.busAlivePercent);
    glue.process (piece, zarvek::test::SteadyPiece { 0.0f, settings.effectiveLoad, settings.characterPosition });
}

struct Run
{
    float largestReductionDb = 0.0f;
    float smallestReductionDb = 1.0e9f;
    juce::AudioBuffer<float> last { 2, piece };
};

/** Runs `seconds` of a constant value on both channels through the stage;
    reductions are those of the pieces after `settleSeconds`. */
Run runConstant (GlueStage& glue, float value, double seconds, const Settings& settings, double settleSeconds = 1.0)
{
    Run run;
    const auto pieces = static_cast<int> (seconds * rate / piece);
    for (int p = 0; p < pieces; ++p)
    {
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (run.last.getWritePointer (c), value, piece);
        process (glue, run.last, settings);
        const float reduction = glue.getReductionDb();
        if (p * piece >= settleSeconds * rate)
        {
            run.largestReductionDb = std::max (run.largestReductionDb, reduction);
            run.smallestReductionDb = std::min (run.smallestReductionDb, reduction);
        }
    }
    return run;
}

GlueStage preparedGlue (float glue)
{
    GlueStage stage;
    stage.setGlueTarget (glue);
    stage.prepare (StageSpec { rate, piece, 2 });
    return stage;
}

/** "glue" 55 %, OPEN, the detector envelope at -10 dBFS: threshold
    -20 - 12 x 0.55^0.72 = -27.80 dB, 17.80 dB over, 0.62 x 17.80 = 11.04 dB,
    held at the limit 11 x 0.55^0.9 = 6.42 dB. A constant level L reaches the
    detector as 0.18 L (it hears L less 82 % of its lows), so L = 10^(-10/20) / 0.18. */
TEST (GlueStage, ReductionAtTheWorkedPointIsTheLimit)
{
    auto glue = preparedGlue (0.55f);
    const float level = std::pow (10.0f, -10.0f / 20.0f) / 0.18f;
    const auto run = runConstant (glue, level, 2.0, { 0.0f, false, 100.0f, 0.0f });
    EXPECT_NEAR (run.largestReductionDb, 6.42f, 0.01f);
    EXPECT_NEAR (run.smallestReductionDb, 6.42f, 0.01f);
}

/** Below the threshold nothing is taken off: at -40 dBFS the envelope sits
    under -27.8 dB. */
TEST (GlueStage, QuietProgrammeIsNotReduced)
{
    auto glue = preparedGlue (0.55f);
    const auto run = runConstant (glue, 0.01f / 0.18f, 1.5, { 0.0f, false, 100.0f, 0.0f });
    EXPECT_EQ (run.largestReductionDb, 0.0f);
}

/** "glue" 0 at rest: the stage only cleans and clamps, and reports no
    reduction however loud the detector is. */
TEST (GlueStage, AtZeroOnlyCleansAndClamps)
{
    auto glue = preparedGlue (0.0f);
    const auto loud = runConstant (glue, 0.9f, 0.5, { 2.0f, true, 400.0f, 1.0f }, 0.0);
    EXPECT_EQ (loud.largestReductionDb, 0.0f);
    EXPECT_EQ (loud.last.getSample (0, 100), 0.9f);

    juce::AudioBuffer<float> wild (2, 4);
    const float values[] = { std::numeric_limits<float>::quiet_NaN(), 12.0f, -std::numeric_limits<float>::infinity(), -0.25f };
    const float expected[] = { 0.0f, 8.0f, 0.0f, -0.25f };
    for (int i = 0; i < 4; ++i)
        wild.setSample (0, i, values[i]), wild.setSample (1, i, values[i]);
    process (glue, wild, { 0.0f, false, 100.0f, 0.0f });
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (wild.getSample (1, i), expected[i]) << i;
}

/** Alive with E = 0.5 at 100 %, on silence: the reduction is the alive term
    alone, (0.1 + 0.16 x (sin + 1) / 2) x 0.5 dB, from 0.05 to 0.13 dB over the
    14.1 s period of 0.071 Hz. With E = 0 it does not move. */
TEST (GlueStage, AliveSwaysTheReductionWithTheConsoleLoad)
{
    auto glue = preparedGlue (0.55f);
    const auto moving = runConstant (glue, 0.0f, 15.0, { 0.0f, true, 100.0f, 0.5f }, 0.2);
    EXPECT_NEAR (moving.smallestReductionDb, 0.05f, 0.002f);
    EXPECT_NEAR (moving.largestReductionDb, 0.13f, 0.002f);

    auto still = preparedGlue (0.55f);
    const auto unloaded = runConstant (still, 0.0f, 3.0, { 0.0f, true, 100.0f, 0.0f });
    EXPECT_EQ (unloaded.largestReductionDb, 0.0f);
}

/** A "busaliveamount" chosen before the preparation is there from the first
    sample: 400 % sways by 1 + 5 x 3^2 = 46 times the 100 % term at once, rather
    than climbing one unit per 50 ms. On silence with E = 0.5, 0.11 s in (the
    gain's 9 ms smoothing long settled, a ramp still at 3.2 units), the
    reduction is (0.1 + 0.16 x (0.5 + 0.5 sin (2 pi 0.071 t))) x 0.5 x 46 dB. */
TEST (GlueStage, AnAliveAmountChosenBeforehandIsThereFromTheFirstSample)
{
    GlueStage glue;
    glue.setGlueTarget (0.55f);
    glue.setAlive (true, 400.0f);
    glue.prepare (StageSpec { rate, piece, 2 });

    constexpr int pieces = 11;
    juce::AudioBuffer<float> silence (2, piece);
    for (int p = 0; p < pieces; ++p)
    {
        silence.clear();
        process (glue, silence, { 0.0f, true, 400.0f, 0.5f });
    }
    const double t = (pieces * piece - 1) / rate;
    const double sway = 0.5 + 0.5 * std::sin (2.0 * 3.141592653589793 * 0.071 * t);
    EXPECT_NEAR (glue.getReductionDb(), (0.1 + 0.16 * sway) * 0.5 * 46.0, 0.02);
}

/** A "busaliveamount" that is not a number moves alive as 100 % does. */
TEST (GlueStage, AnAliveAmountThatIsNotANumberCountsAsFull)
{
    auto nominal = preparedGlue (0.55f);
    auto broken = preparedGlue (0.55f);
    const auto expected = runConstant (nominal, 0.0f, 3.0, { 1.0f, true, 100.0f, 0.7f });
    const auto actual = runConstant (broken, 0.0f, 3.0, { 1.0f, true, std::numeric_limits<float>::quiet_NaN(), 0.7f });
    EXPECT_EQ (actual.largestReductionDb, expected.largestReductionDb);
    EXPECT_EQ (actual.smallestReductionDb, expected.smallestReductionDb);
}

/** The character tables as the bus defines them, read at their own positions
    and half way between (OPEN 0, IRON 1, PUNCH 2). */
TEST (GlueStage, CharacterTablesInterpolateOverThePosition)
{
    const auto& t = zarvek::bus::glueTables;
    struct Case { zarvek::bus::CharacterValues values; float open, halfway, iron, punch; };
    const Case cases[] = {
        { t.attackSeconds, 0.01f, 0.008f, 0.006f, 0.0015f },
        { t.releaseSeconds, 0.28f, 0.23f, 0.18f, 0.1f },
        { t.thresholdDb, -20.0f, -21.0f, -22.0f, -18.0f },
        { t.limitPerGlueDb, 11.0f, 12.5f, 14.0f, 10.0f },
        { t.limitPerKneeDb, 7.0f, 7.5f, 8.0f, 6.0f },
        { t.slope, 0.62f, 0.67f, 0.72f, 0.56f },
        { t.makeUpPerKneeDb, 1.0f, 1.1f, 1.2f, 0.9f },
    };
    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ (zarvek::bus::atCharacter (c.values, 0.0f), c.open);
        EXPECT_NEAR (zarvek::bus::atCharacter (c.values, 0.5f), c.halfway, 1.0e-6f);
        EXPECT_FLOAT_EQ (zarvek::bus::atCharacter (c.values, 1.0f), c.iron);
        EXPECT_FLOAT_EQ (zarvek::bus::atCharacter (c.values, 2.0f), c.punch);
        EXPECT_FLOAT_EQ (zarvek::bus::atCharacter (c.values, 7.0f), c.punch) << "positions beyond PUNCH are PUNCH";
    }
}
/** The stage runs a piece pass by pass (envelopes, gains, the branch's tanh
    in vectors, the blend); prepared for blocks of one sample it runs the passes
    sample by sample, interleaved as a plain per-sample loop would. Both give
    the same samples to the bit while glue rests at 0 and ramps, alive
    sways and the character and the load move across the piece. */
TEST (GlueStage, PassesOverABlockMatchTheSampleBySampleOrder)
{
    GlueStage blockwise, sampleBySample;
    blockwise.prepare (StageSpec { rate, piece, 2 });
    sampleBySample.prepare (StageSpec { rate, 1, 2 });

    // From 0 at the preparation (glue out), ramping up, then down while still ramping.
    const float glueTargets[] = { 0.0f, 0.0f, 0.8f, 0.8f, 0.8f, 1.0f, 1.0f, 0.3f, 0.3f, 0.3f };
    juce::AudioBuffer<float> a (2, piece), b (2, piece);
    int t = 0;
    for (int p = 0; p < static_cast<int> (std::size (glueTargets)); ++p)
    {
        for (int i = 0; i < piece; ++i, ++t)
        {
            // A 220 Hz tone whose level steps every 10 ms, the right channel a
            // third lower and a fifth up, so the detector's louder channel swaps.
            const float level = 0.2f + 0.7f * static_cast<float> ((t / 480) % 3) / 2.0f;
            a.setSample (0, i, level * std::sin (0.0288f * static_cast<float> (t)));
            a.setSample (1, i, 0.66f * level * std::sin (0.0432f * static_cast<float> (t)));
        }
        b.makeCopyOf (a);

        zarvek::bus::PieceContext context;
        context.character = zarvek::bus::HopCourse::throughout ({ 0.25f * static_cast<float> (p), 0.25f * static_cast<float> (p + 1) });
        context.effectiveLoad = zarvek::bus::HopCourse::throughout ({ 0.1f * static_cast<float> (p % 4), 0.1f * static_cast<float> ((p + 1) % 4) });
        for (auto* glue : { &blockwise, &sampleBySample })
        {
            glue->setGlueTarget (glueTargets[p]);
            glue->setAlive (true, 250.0f);
        }
        blockwise.process (a, context);
        sampleBySample.process (b, context);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < piece; ++i)
                ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << "piece " << p << " channel " << c << " sample " << i;
        EXPECT_EQ (blockwise.getReductionDb(), sampleBySample.getReductionDb()) << p;
    }
}
} // namespace
