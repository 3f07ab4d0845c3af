/*
 * Compares the character tables and the fast helpers that read them with literal expected values,
 * from the decibel tables up to the saturator and the harmonic series built for single characters.
 * Results that must hit a table entry, a limit or an unchanged input are tested for exact
 * equality; interpolated or computed ones get a tolerance. The tables are global constants and the
 * helpers take all they need as arguments, so the tests share no changing state and need no order.
 * Many cases sit at range ends, beyond them or at NaN, since those are the inputs a table index
 * cannot take directly.
 */
#include "plugins/DadereRur/engine/dsp/characters/CharacterShaping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
using namespace zarvek::pre;

// Within this unnamed namespace the name hides the C library's nan function, which takes a string;
// the tests below need the plain value.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

TEST (DecibelTables, HoldTheMantissaDecibelsAndTheSixDecibelGainRamp)
{
    // Entry i stands for the mantissa 1 + i / 2048, so 1024 is 1.5 and 2048 is 2. The table
    // therefore holds both ends of the octave.
    EXPECT_EQ (decibelTable[0], 0.0f);
    EXPECT_NEAR (decibelTable[1024], 3.5218252f, 1.0e-6f); // 20 log10 1.5
    EXPECT_NEAR (decibelTable[2048], 6.0205999f, 1.0e-6f);
    EXPECT_EQ (gainTable[0], 1.0f);
    // The ramp runs over exactly 6 dB in 2048 steps, not over an octave: entry 2048 is 10^(-6 /
    // 20) = 0.50119 rather than 0.5.
    EXPECT_NEAR (gainTable[1024], 0.70794578f, 1.0e-7f); // -3 dB
    EXPECT_NEAR (gainTable[2048], 0.50118723f, 1.0e-7f);
}

TEST (FastGainToDb, FollowsTheLogarithmAndItsFloor)
{
    // Zero, negative and NaN gains return the caller's floor exactly. The floor also limits real
    // levels: 1.0e-7 is -140 dB, so it reads -120 with a floor of -120 but -140 once the floor is
    // -200.
    struct Case { float gain, floor, expected, tolerance; };
    const Case cases[] = {
        { 0.0f, -120.0f, -120.0f, 0.0f },
        { -0.5f, -120.0f, -120.0f, 0.0f },
        { nan, -96.0f, -96.0f, 0.0f },
        { 1.0f, -120.0f, 0.0f, 0.0f },
        { 2.0f, -120.0f, 6.0206f, 1.0e-4f },
        { 0.5f, -120.0f, -6.0206f, 1.0e-4f },
        { 0.3f, -120.0f, -10.457575f, 1.0e-4f },
        { 1234.5f, -120.0f, 61.829822f, 1.0e-3f },
        { 1.0e-7f, -120.0f, -120.0f, 0.0f },
        { 1.0e-7f, -200.0f, -140.0f, 1.0e-3f },
        { 1.0e-40f, -1000.0f, -800.0f, 1.0e-2f }, // subnormal: the exact logarithm
        { 1.0e-40f, -120.0f, -120.0f, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (fastGainToDb (c.gain, c.floor), c.expected, c.tolerance) << c.gain;

    // There is no upper limit to match the floor: infinity stays infinity, while NaN above falls
    // to the floor.
    EXPECT_EQ (fastGainToDb (infinity, -120.0f), infinity);
}

TEST (FastDbToGain, UsesTheTableDownToSixDecibelsAndThePowerBelow)
{
    EXPECT_EQ (fastDbToGain (0.0f), 1.0f);
    EXPECT_NEAR (fastDbToGain (-6.0f), 0.50118723f, 1.0e-6f);
    EXPECT_NEAR (fastDbToGain (-3.0f), 0.70794578f, 1.0e-6f);
    // -0.118 dB lies at 0.118 x 2048 / 6 = 40.28 table steps, between two entries. Taking the
    // nearer one would miss by about 9.0e-5, so this tolerance demands interpolation.
    EXPECT_NEAR (fastDbToGain (-0.118f), 0.98650661f, 1.0e-6f);
    EXPECT_FLOAT_EQ (fastDbToGain (-20.0f), 0.1f);
    EXPECT_FLOAT_EQ (fastDbToGain (6.0f), 1.9952623f);
    EXPECT_NEAR (fastDbToGain (-99.0f), 1.1220185e-5f, 1.0e-11f);
    // Silence begins at exactly -100 dB: -99 dB still gives 10^-4.95, but -100 dB gives 0 and not
    // 10^-5.
    EXPECT_EQ (fastDbToGain (-100.0f), 0.0f);
    EXPECT_EQ (fastDbToGain (-300.0f), 0.0f);
    EXPECT_EQ (fastDbToGain (nan), 0.0f);
}

TEST (SmoothStep, ClampsAndEases)
{
    EXPECT_EQ (smoothStep01 (-1.0f), 0.0f);
    EXPECT_EQ (smoothStep01 (0.5f), 0.5f);
    // The curve is 3 t^2 - 2 t^3: at 0.25 that is 0.1875 - 0.03125 = 0.15625.
    EXPECT_FLOAT_EQ (smoothStep01 (0.25f), 0.15625f);
    EXPECT_EQ (smoothStep01 (3.0f), 1.0f);
}

TEST (CharacterDriveTable, DerivesNormBiasAndRange)
{
    // Kernels 0, 1, 4 and 7 of the drive table.
    struct Case { CharacterId character; float norm, bias0, range; };
    // The numbers fit a tanh curve: norm is the tanh of the drive, bias0 that of the bias, and
    // range the tanh of their sum less bias0. For "12", a drive of 2.55 and a bias of 0.03825 give
    // tanh (2.58825) = 0.98877, less 0.03823 = 0.95054.
    const Case cases[] = {
        { CharacterId::discrete12, 0.98788040f, 0.038231356f, 0.95053660f },
        { CharacterId::classA73, 0.99699764f, 0.20816264f, 0.78986858f },
        { CharacterId::graphiteRack, 0.96739500f, 0.15254985f, 0.82337235f },
        { CharacterId::console4K, 0.99945084f, 0.040977039f, 0.95851703f },
    };
    for (const auto& c : cases)
    {
        const auto& entry = characterDriveTable[static_cast<size_t> (c.character)];
        EXPECT_NEAR (entry.norm, c.norm, 1.0e-6f) << characterOf (c.character).label;
        EXPECT_NEAR (entry.bias0, c.bias0, 1.0e-6f) << characterOf (c.character).label;
        EXPECT_NEAR (entry.range, c.range, 1.0e-6f) << characterOf (c.character).label;
    }
}

struct ShaperCase
{
    const char* name;
    const ChebyshevShaperTable* table;
    float x, expected;
};

// At x = 1 every Chebyshev polynomial is 1, so the value is the plain sum of the coefficients; at
// -1 the odd orders change sign. The two ends of one shaper thus check its even and odd harmonics
// apart.
TEST (ChebyshevShapers, SumTheHarmonicSeriesFromTheSecondOn)
{
    // Worked from the series in double precision.
    const ShaperCase cases[] = {
        { "shaper73a", &shaper73a, 1.0f, 1.5643791f },
        { "shaper73a", &shaper73a, -1.0f, -0.65770643f },
        { "shaper73a", &shaper73a, 0.0f, -0.18301309f },
        { "shaper73a", &shaper73a, 0.3f, -0.84406463f },
        { "shaper73a", &shaper73a, -0.6251f, 0.73680142f },
        { "shaperGRb", &shaperGRb, 0.3f, -0.78560790f },
        { "shaperGRb", &shaperGRb, -0.6251f, -0.33442310f },
        { "shaper12", &shaper12, 1.0f, 1.8717940e-4f },
        { "shaper12", &shaper12, 0.3f, -7.7150223e-5f },
        { "shaperTRb", &shaperTRb, -1.0f, -6.4728999e-4f },
        // Outside -1..1 the value at the nearer end.
        { "shaper73a", &shaper73a, 7.0f, 1.5643791f },
        { "shaper73a", &shaper73a, -2.0f, -0.65770643f },
    };
    for (const auto& c : cases)
    {
        // Relative for values above 0.5, with an absolute floor below: 1.5643791 is allowed
        // 3.1e-6, but the tiny values of "shaper12" get 1.0e-6.
        const float tolerance = std::max (1.0e-6f, std::abs (c.expected) * 2.0e-6f);
        EXPECT_NEAR (lookupChebyshevShaper (*c.table, c.x), c.expected, tolerance) << c.name << " at " << c.x;
    }
}

// With 8192 points per unit of x, a slope divided by 8192 is the rise per table step, the unit an
// interpolation between neighbouring points works in.
TEST (ChebyshevShapers, StoreTheSlopeScaledByThePointSpacing)
{
    // T'_n(1) = n^2, so the slope at x = 1 is the sum of c_j (j + 2)^2.
    EXPECT_NEAR (shaper73a.points.back().slope, 62.786475f / 8192.0f, 1.0e-7f);
    EXPECT_NEAR (shaperGRb.points.back().slope, 75.837577f / 8192.0f, 1.0e-7f);
    // NaN ends at the upper limit here, whereas the power curves below turn it into 0.
    EXPECT_EQ (lookupChebyshevShaper (shaper73a, nan), lookupChebyshevShaper (shaper73a, 1.0f));
}

TEST (PowerCurves, InterpolateTPowerP)
{
    EXPECT_EQ (powerCurve73.exponent, 4.45f);
    EXPECT_NEAR (lookupPowerCurve (powerCurve73, 0.5f), 0.045752678f, 1.0e-7f);
    EXPECT_NEAR (lookupPowerCurve (powerCurve4K, 0.3f), 0.24154780f, 1.0e-6f);
    // A straight line from 0 to the first entry would lie above this curve, whose exponent is
    // greater than 1. The expected value is 10^-8.28, that is 0.0001 to the power 2.07.
    EXPECT_NEAR (lookupPowerCurve (powerCurve25, 0.0001f), 5.2480746e-9f, 1.0e-14f); // below the first step: exact
    EXPECT_EQ (lookupPowerCurve (powerCurveP1, 0.0f), 0.0f);
    EXPECT_EQ (lookupPowerCurve (powerCurveP1, -1.0f), 0.0f);
    EXPECT_EQ (lookupPowerCurve (powerCurveGRa, 1.0f), 1.0f);
    EXPECT_EQ (lookupPowerCurve (powerCurveGRb, 5.0f), 1.0f);
    EXPECT_EQ (lookupPowerCurve (powerCurveGRb, nan), 0.0f);
}

TEST (MeasuredTables, InterpolateLinearlyByDecibel)
{
    // 14.5 dB is halfway between two entries, so the mean of both is due: 5.0706. Levels outside a
    // table take its end values instead of being extrapolated.
    EXPECT_FLOAT_EQ (interpolateTable16 (harmonicLevel25, 14.5f), (0.11102907f + 10.030185f) * 0.5f);
    EXPECT_EQ (interpolateTable16 (harmonicLevel25, 20.0f), 18.450518f);
    EXPECT_EQ (interpolateTable16 (harmonicLevel25, -1.0f), 0.02f);
    EXPECT_EQ (interpolateTable16 (harmonicLevelP1, 5.0f), 0.0045f);
    EXPECT_FLOAT_EQ (interpolateTable16 (gainReduction25, 15.5f), (-1.152f - 2.935f) * 0.5f);
    EXPECT_EQ (interpolateTable48 (gainReductionGR, 39.0f), 0.0f);
    EXPECT_FLOAT_EQ (interpolateTable48 (harmonicLevelGR, 31.5f), 0.0135f);
    EXPECT_EQ (interpolateTable48 (harmonicLevelGR, 48.0f), 41.06638f);
    EXPECT_EQ (interpolateTable48 (gainReductionGR, 100.0f), -5.983925f);
    EXPECT_EQ (interpolateTable16 (harmonicLevel73, nan), 0.0040247f);
}

TEST (CharacterSaturate, AmountZeroPassesBitForBitAndOneMapsOneToOne)
{
    for (int index = 0; index < numCharacters; ++index)
    {
        const auto character = characterAt (index);
        for (const float x : { 0.3f, -0.77f, 1.9f })
        {
            const float y = characterSaturate (x, character, 0.0f);
            EXPECT_EQ (std::memcmp (&x, &y, sizeof (float)), 0) << index;
        }
        // At full amount 0 and 1 stay fixed points for each character, so the drive and bias bend
        // the curve between them without adding an offset or changing full scale.
        EXPECT_NEAR (characterSaturate (1.0f, character, 1.0f), 1.0f, 1.0e-6f) << index;
        EXPECT_NEAR (characterSaturate (0.0f, character, 1.0f), 0.0f, 1.0e-7f) << index;
    }

    // The drive constants of kernels 0, 3 and 7: "12", "25" and "4K".
    EXPECT_NEAR (characterSaturate (0.5f, CharacterId::discrete12, 1.0f), 0.86631880f, 1.0e-6f);
    EXPECT_NEAR (characterSaturate (-0.3f, CharacterId::vintage25, 0.5f), -0.57337627f, 1.0e-6f);
    // Past 1 the curve is almost flat: doubling the input from 1 to 2 adds just 0.00055.
    EXPECT_NEAR (characterSaturate (2.0f, CharacterId::console4K, 1.0f), 1.0005476f, 1.0e-6f);
}

TEST (TransformerHarmonics, MixesTheLevelDependentSeriesByLowShare)
{
    // lowShare 0.5 -> smooth step 0.5; heat 0.7, drive 2: (0.7 x 0.55 + 0.45) x 0.7 x 2 = 1.169.
    EXPECT_NEAR (transformerHarmonics (0.4f, 0.7f, 0.5f, 2.0f), -0.00044078765f * 1.169f, 1.0e-8f);
    // Heat is a factor of the whole result, so at 0 no harmonics are left whatever the drive.
    EXPECT_EQ (transformerHarmonics (0.4f, 0.0f, 0.5f, 2.0f), 0.0f);
    // lowShare is limited to 0..1 first.
    EXPECT_FLOAT_EQ (transformerHarmonics (1.0f, 1.0f, 3.0f, 1.0f), transformerHarmonics (1.0f, 1.0f, 1.0f, 1.0f));
}
} // namespace
