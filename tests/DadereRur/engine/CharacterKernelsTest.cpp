#include "plugins/DadereRur/engine/CharacterKernels.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

namespace
{
using namespace zarvek::pre;

const char* labelOf (CharacterId character) { return characterOf (character).label; }

/** The default headroom of 20.4 dB. */
constexpr float defaultHeadroomNorm = 0.15f;
constexpr double oversampledRate = 384000.0;

/** Feeds a constant long enough for every follower to settle; returns the last output and side. */
std::pair<float, float> settle (CharacterId character, float x, const KernelCoefficients& c, const KernelBlockValues& b, int samples)
{
    CharacterKernelState state;
    float y = 0.0f, side = 0.0f;
    for (int i = 0; i < samples; ++i)
        y = characterKernel (character, c, x, state, 0, b, &side);
    return { y, side };
}

TEST (KernelCoefficients, AreOnePolesOfTheOversampledRate)
{
    const auto c = KernelCoefficients::forRate (oversampledRate);
    EXPECT_NEAR (c.attack, std::exp (-1.0 / (oversampledRate * 0.0015)), 1.0e-6);
    EXPECT_NEAR (c.release, std::exp (-1.0 / (oversampledRate * 0.18)), 1.0e-6);
    EXPECT_NEAR (c.pole28, std::exp (-175.9292 / oversampledRate), 1.0e-6);
    EXPECT_NEAR (c.pole1800, std::exp (-11309.733 / oversampledRate), 1.0e-6);
    EXPECT_NEAR (c.pole180, std::exp (-1130.9734 / oversampledRate), 1.0e-6);
    EXPECT_NEAR (c.trAttack, std::exp (-1.0 / (oversampledRate * 0.01)), 1.0e-6);
}

TEST (KernelBlockValues, OnlyTheTransformerWorksHotter)
{
    const auto flat = makeKernelBlockValues (CharacterId::graphiteRack, 1.0f, 0.1f, 80.0f);
    EXPECT_EQ (flat.gain, 1.0f);
    EXPECT_EQ (flat.gainInverse, 1.0f);
    EXPECT_EQ (flat.gainDrive, 1.0f);
    EXPECT_EQ (flat.texture, 80.0f);

    const auto noHeadroom = makeKernelBlockValues (CharacterId::transformer, 1.0f, 0.0f, 100.0f);
    EXPECT_NEAR (noHeadroom.gain, 15.848932f, 1.0e-4f);
    EXPECT_NEAR (noHeadroom.gainInverse, 1.0f / 15.848932f, 1.0e-7f);
    EXPECT_NEAR (noHeadroom.gainDrive, 4.5708819f, 1.0e-4f);

    const auto fullHeadroom = makeKernelBlockValues (CharacterId::transformer, 0.0f, 0.0f, 100.0f);
    EXPECT_EQ (fullHeadroom.gain, 1.0f);
    EXPECT_EQ (fullHeadroom.gainInverse, 1.0f);
    EXPECT_EQ (fullHeadroom.gainDrive, 1.0f);
}

TEST (CharacterKernels, SilenceLeavesOnlyTheShapersRestingValue)
{
    // At t = 0 the even harmonics rest off zero, scaled by the 1e-4 peak floor:
    // far below audibility, and the chain's DC blocker removes it.
    constexpr float inaudible = 1.0e-7f; // -140 dB
    const auto c = KernelCoefficients::forRate (oversampledRate);
    for (int index = 0; index < numCharacters; ++index)
    {
        const auto character = characterAt (index);
        const auto b = makeKernelBlockValues (character, 1.0f, 0.2f, 150.0f); // the hottest settings
        CharacterKernelState state;
        for (int i = 0; i < 1000; ++i)
        {
            float side = 1.0f;
            ASSERT_LT (std::abs (characterKernel (character, c, 0.0f, state, i % 2, b, &side)), inaudible) << labelOf (character);
            ASSERT_LT (std::abs (side), inaudible) << labelOf (character);
        }
    }
}

TEST (CharacterKernels, FirstSampleOfRedWorkedByHand)
{
    // x = 0.5 from rest: envelope 0.5 (1 - attack), heat 0, so no saturation;
    // harmonics (0.88 + 0.36) x 0.0025 x 0.5 x 0.01 plus the 0.12 % low-pass term.
    const auto c = KernelCoefficients::forRate (oversampledRate);
    CharacterKernelState state;
    const float y = characterKernel (CharacterId::redChannel, c, 0.5f, state, 0,
                                     makeKernelBlockValues (CharacterId::redChannel, defaultHeadroomNorm, 0.0f, 100.0f), nullptr);
    EXPECT_NEAR (y, 0.49941574f, 2.0e-7f);
    EXPECT_NEAR (state.envelope, 0.00086730247f, 1.0e-8f);
    EXPECT_EQ (state.peak, 0.5f);
}

struct HotCase
{
    CharacterId character;
    float output, side;
};

/** A constant 0.5 on which every follower has settled: envelope, peak, slow
    envelope and all filters at 0.5, so t = 1, pk = 0.5, envDb = -6.0206 and the
    low and mid shares are 1. With headroom norm 0.6 and input heat 0.1 the heat
    is G = ((-6.0206 - 12) + 27) / 36 + 0.6 + 0.1 = 0.9494 and hot = S(0.7977) =
    0.8938: every kernel compresses, saturates (but "RED", whose threshold is
    0.95) and drives its harmonics; kernel 5's level L is 0.9494, its saturation
    amount 0.6839, and it works 14.4 dB hotter (g = 5.248). Worked by hand from
    the kernel formulas in double precision, the shaper tables at t = 1 being the
    sums of their coefficients. */
TEST (CharacterKernels, HotEnvelopeDrivesEveryKernel)
{
    const HotCase cases[] = {
        { CharacterId::discrete12, 0.460021889f, 0.0363886694f }, // comp 0.9096, s 0.4076, harm 0.0400
        { CharacterId::classA73, 0.804317599f, 0.0f },          // drive 12.32 dB, comp 0.9529, s 0.7028
        { CharacterId::pureOne, 0.725305189f, 0.0f },          // drive 15.10 dB, comp 0.9767, s 0.6169
        { CharacterId::vintage25, 0.731996544f, 0.0f },          // drive 15.66 dB, gain reduction 0.8431
        { CharacterId::graphiteRack, 0.672064863f, 0.179960931f },  // drive 45.91 dB, gain reduction 0.6429
        { CharacterId::transformer, 0.795566974f, 0.000729891418f },
        { CharacterId::redChannel, 0.489760239f, 0.0f }, // comp 0.9795, no saturation
        { CharacterId::console4K, 0.677310596f, 0.0119903811f }, // base 0.8823, gain 0.8999
    };
    constexpr float headroomNorm = 0.6f, inputHeat = 0.1f, x = 0.5f;
    constexpr float transformerGain = 5.2480746f; // 10^(1.2 x 0.6)
    const auto c = KernelCoefficients::forRate (oversampledRate);

    for (const auto& expected : cases)
    {
        CharacterKernelState state;
        state.envelope = state.peak = state.slowEnvelope = state.smoothed = x;
        state.low1 = state.low2 = state.mid = state.lowEnvelope = state.midEnvelope = x;
        state.trLevel = state.trPeak = state.trLow1 = state.trLow2 = x * transformerGain;

        float side = -1.0f;
        const auto b = makeKernelBlockValues (expected.character, headroomNorm, inputHeat, 100.0f);
        const float y = characterKernel (expected.character, c, x, state, 0, b, &side);
        EXPECT_NEAR (y, expected.output, 1.0e-5f) << labelOf (expected.character);
        EXPECT_NEAR (side, expected.side, 1.0e-5f * std::max (1.0e-3f, expected.side)) << labelOf (expected.character);
    }
}

struct SettledCase
{
    CharacterId character;
    float output, side;
};

TEST (CharacterKernels, ConstantInputSettlesOnTheEndOfTheShaperCurve)
{
    // At 0.25 and the default headroom the heat is 0; t settles at +1, low and
    // mid shares at 1, and the slow envelope at 0.25 sets the compression.
    const SettledCase cases[] = {
        { CharacterId::discrete12, 0.25015488f, 0.00065805976f },
        { CharacterId::redChannel, 0.24857630f, 0.0f },
    };
    const auto c = KernelCoefficients::forRate (48000.0);
    for (const auto& expected : cases)
    {
        const auto b = makeKernelBlockValues (expected.character, defaultHeadroomNorm, 0.0f, 100.0f);
        const auto [y, side] = settle (expected.character, 0.25f, c, b, 48000 * 5);
        EXPECT_NEAR (y, expected.output, 2.0e-6f) << labelOf (expected.character);
        EXPECT_NEAR (side, expected.side, 2.0e-8f) << labelOf (expected.character);
    }
}

TEST (CharacterKernels, OnlyTheCharactersWithASidePartWriteOne)
{
    const auto c = KernelCoefficients::forRate (oversampledRate);
    for (int index = 0; index < numCharacters; ++index)
    {
        const auto character = characterAt (index);
        const auto b = makeKernelBlockValues (character, 1.0f, 0.2f, 150.0f);
        CharacterKernelState state;
        float largestSide = 0.0f;
        for (int i = 0; i < 4000; ++i)
        {
            float side = 0.0f;
            const float x = 0.9f * std::sin (static_cast<float> (i) * 0.01f);
            characterKernel (character, c, x, state, 0, b, &side);
            largestSide = std::max (largestSide, std::abs (side));
        }
        // Kernels 0, 4, 5 and 7: "12", "GR", "TR" and "4K".
        const bool writesSide = character == CharacterId::discrete12 || character == CharacterId::graphiteRack
                                || character == CharacterId::transformer || character == CharacterId::console4K;
        if (writesSide)
            EXPECT_GT (largestSide, 1.0e-5f) << labelOf (character);
        else
            EXPECT_EQ (largestSide, 0.0f) << labelOf (character);
        EXPECT_EQ (characterOf (character).model.usesSide(), writesSide) << labelOf (character);
    }
}

TEST (CharacterKernels, TransformerRightChannelSitsEightHundredthsOfADecibelLower)
{
    const auto c = KernelCoefficients::forRate (oversampledRate);
    const auto b = makeKernelBlockValues (CharacterId::transformer, 0.5f, 0.0f, 100.0f);
    CharacterKernelState left, right;
    for (int i = 0; i < 2000; ++i)
    {
        const float x = 0.3f * std::sin (static_cast<float> (i) * 0.003f);
        const float l = characterKernel (CharacterId::transformer, c, x, left, 0, b, nullptr);
        const float r = characterKernel (CharacterId::transformer, c, x, right, 1, b, nullptr);
        if (std::abs (l) > 1.0e-3f)
        {
            ASSERT_NEAR (r / l, 0.99083194f, 1.0e-6f) << i;
        }
    }
}

TEST (CharacterKernels, HugeOrHotInputStaysFiniteAndBounded)
{
    const auto c = KernelCoefficients::forRate (oversampledRate);
    for (int index = 0; index < numCharacters; ++index)
    {
        const auto character = characterAt (index);
        const auto b = makeKernelBlockValues (character, 1.0f, 0.2f, 150.0f);
        CharacterKernelState state;
        for (const float x : { 1.0e30f, -1.0e35f, 4.0f, -0.5f, 1.0e-30f })
            for (int i = 0; i < 100; ++i)
            {
                float side = 0.0f;
                const float y = characterKernel (character, c, x, state, 0, b, &side);
                ASSERT_TRUE (std::isfinite (side)) << labelOf (character);
                if (character == CharacterId::transformer)
                {
                    ASSERT_LE (std::abs (y), 8.0f);
                }
            }
    }
}

TEST (KernelPass, CleansShapesAndBlocksDc)
{
    const auto c = KernelCoefficients::forRate (oversampledRate);
    const float dc = std::exp (-6.2831853f * 7.0f / static_cast<float> (oversampledRate));
    const auto b = makeKernelBlockValues (CharacterId::redChannel, defaultHeadroomNorm, 0.0f, 100.0f);

    std::array<float, 4096> block {};
    block.fill (0.25f);
    block[0] = std::numeric_limits<float>::quiet_NaN();
    block[1] = std::numeric_limits<float>::infinity();

    CharacterKernelState state;
    const float activity = processKernelPass (CharacterId::redChannel, c, dc, block.data(), nullptr, (int) block.size(), state, 0, b);
    EXPECT_LT (std::abs (block[0]), 1.0e-8f); // cleaned to 0 before the kernel
    EXPECT_LT (std::abs (block[1]), 1.0e-8f);
    EXPECT_GT (activity, 0.0f);
    EXPECT_LT (activity, 0.01f);

    // A constant decays through the 7 Hz blocker: after 1 s almost nothing is left.
    for (int pass = 0; pass < 100; ++pass)
    {
        block.fill (0.25f);
        processKernelPass (CharacterId::redChannel, c, dc, block.data(), nullptr, (int) block.size(), state, 0, b);
    }
    EXPECT_LT (std::abs (block.back()), 1.0e-6f);
}

/** A pass keeps the values that depend on the heat alone while the heat rests;
    it must still give, bit for bit, each sample worked on its own and then
    DC-blocked. The program swells from quiet into every kernel's hot range
    and back, so the heat rests at 0, moves and rests at 1. */
TEST (KernelPass, MatchesTheKernelWorkedSampleBySample)
{
    constexpr int length = 4096;
    const auto c = KernelCoefficients::forRate (oversampledRate);
    const float dc = std::exp (-6.2831853f * 7.0f / static_cast<float> (oversampledRate));

    for (int index = 0; index < numCharacters; ++index)
        for (const float headroomNorm : { 0.0f, defaultHeadroomNorm, 1.0f })
        {
            const auto character = characterAt (index);
            const auto b = makeKernelBlockValues (character, headroomNorm, 0.1f, 120.0f);
            for (int channel = 0; channel < 2; ++channel)
            {
                CharacterKernelState passState, sampleState;
                for (int pass = 0; pass < 30; ++pass)
                {
                    std::array<float, length> block {}, sides {};
                    for (int i = 0; i < length; ++i)
                    {
                        const double t = (pass * length + i) / oversampledRate;
                        const double swell = 0.01 + 3.0 * std::pow (std::sin (t * 10.0), 8.0);
                        block[(size_t) i] = static_cast<float> (swell * std::sin (t * 2.0 * M_PI * (110.0 + channel)));
                    }
                    std::array<float, length> expected = block;

                    processKernelPass (character, c, dc, block.data(), sides.data(), length, passState, channel, b);

                    for (int i = 0; i < length; ++i)
                    {
                        float side = 0.0f;
                        const float y = characterKernel (character, c, expected[(size_t) i], sampleState, channel, b, &side);
                        const float z = y - sampleState.dcIn + dc * sampleState.dcOut;
                        sampleState.dcIn = y;
                        sampleState.dcOut = z;
                        ASSERT_EQ (block[(size_t) i], z) << labelOf (character) << " headroom " << headroomNorm << " pass " << pass << " sample " << i;
                        ASSERT_EQ (sides[(size_t) i], side) << labelOf (character) << " headroom " << headroomNorm << " pass " << pass << " sample " << i;
                    }
                }
            }
        }
}
struct ToneChangeCase
{
    CharacterId character;
    double changeDb;
};

/** A 0.5 tone at 200 Hz and 0 dB headroom: how much the kernel changes it, the
    rms of output minus input against the input's, once the followers have
    settled. Figures worked from the kernel formulas; with the heat taken 30 dB
    too cold they were -46, -48 and -33 dB. */
TEST (CharacterKernels, ZeroHeadroomShapesAToneAudibly)
{
    const ToneChangeCase cases[] = { { CharacterId::discrete12, -10.0 }, { CharacterId::classA73, -1.6 }, { CharacterId::console4K, -0.3 } };
    constexpr double toneHertz = 200.0;
    constexpr int length = static_cast<int> (oversampledRate);
    const auto c = KernelCoefficients::forRate (oversampledRate);

    for (const auto& expected : cases)
    {
        const auto b = makeKernelBlockValues (expected.character, 1.0f, 0.0f, 100.0f);
        CharacterKernelState state;
        double changeSquares = 0.0, inputSquares = 0.0;
        for (int i = 0; i < length; ++i)
        {
            const auto x = static_cast<float> (0.5 * std::sin (2.0 * M_PI * toneHertz * i / oversampledRate));
            const float y = characterKernel (expected.character, c, x, state, 0, b, nullptr);
            if (i >= length / 2)
            {
                changeSquares += static_cast<double> (y - x) * (y - x);
                inputSquares += static_cast<double> (x) * x;
            }
        }
        EXPECT_NEAR (10.0 * std::log10 (changeSquares / inputSquares), expected.changeDb, 0.15) << labelOf (expected.character);
    }
}
} // namespace
