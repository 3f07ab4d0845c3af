#include "plugins/DadereRur/engine/CharacterKernels.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

namespace
{
using namespace zarvek::pre;

const std::array<CharacterKernel, 8> kernels { characterKernel0, characterKernel1, characterKernel2, characterKernel3,
                                               characterKernel4, characterKernel5, characterKernel6, characterKernel7 };

/** The default headroom of 20.4 dB. */
constexpr float defaultHeadroomNorm = 0.15f;
constexpr double oversampledRate = 384000.0;

/** Feeds a constant long enough for every follower to settle; returns the last output and side. */
std::pair<float, float> settle (int k, float x, const KernelCoefficients& c, const KernelBlockValues& b, int samples)
{
    CharacterKernelState state;
    float y = 0.0f, side = 0.0f;
    for (int i = 0; i < samples; ++i)
        y = kernels[(size_t) k] (c, x, state, 0, b, &side);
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
    const auto flat = makeKernelBlockValues (4, 1.0f, 0.1f, 80.0f);
    EXPECT_EQ (flat.gain, 1.0f);
    EXPECT_EQ (flat.gainInverse, 1.0f);
    EXPECT_EQ (flat.gainDrive, 1.0f);
    EXPECT_EQ (flat.texture, 80.0f);

    const auto noHeadroom = makeKernelBlockValues (5, 1.0f, 0.0f, 100.0f);
    EXPECT_NEAR (noHeadroom.gain, 15.848932f, 1.0e-4f);
    EXPECT_NEAR (noHeadroom.gainInverse, 1.0f / 15.848932f, 1.0e-7f);
    EXPECT_NEAR (noHeadroom.gainDrive, 4.5708819f, 1.0e-4f);

    const auto fullHeadroom = makeKernelBlockValues (5, 0.0f, 0.0f, 100.0f);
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
    for (int k = 0; k < 8; ++k)
    {
        const auto b = makeKernelBlockValues (k, 1.0f, 0.2f, 150.0f); // the hottest settings
        CharacterKernelState state;
        for (int i = 0; i < 1000; ++i)
        {
            float side = 1.0f;
            ASSERT_LT (std::abs (kernels[(size_t) k] (c, 0.0f, state, i % 2, b, &side)), inaudible) << k;
            ASSERT_LT (std::abs (side), inaudible) << k;
        }
    }
}

TEST (CharacterKernels, FirstSampleOfRedWorkedByHand)
{
    // x = 0.5 from rest: envelope 0.5 (1 - attack), heat 0, so no saturation;
    // harmonics (0.88 + 0.36) x 0.0025 x 0.5 x 0.01 plus the 0.12 % low-pass term.
    const auto c = KernelCoefficients::forRate (oversampledRate);
    CharacterKernelState state;
    const float y = characterKernel6 (c, 0.5f, state, 0, makeKernelBlockValues (6, defaultHeadroomNorm, 0.0f, 100.0f), nullptr);
    EXPECT_NEAR (y, 0.49941574f, 2.0e-7f);
    EXPECT_NEAR (state.envelope, 0.00086730247f, 1.0e-8f);
    EXPECT_EQ (state.peak, 0.5f);
}

struct SettledCase
{
    int k;
    float output, side;
};

TEST (CharacterKernels, ConstantInputSettlesOnTheEndOfTheShaperCurve)
{
    // At 0.25 and the default headroom the heat is 0; t settles at +1, low and
    // mid shares at 1, and the slow envelope at 0.25 sets the compression.
    const SettledCase cases[] = {
        { 0, 0.25015488f, 0.00065805976f },
        { 6, 0.24857630f, 0.0f },
    };
    const auto c = KernelCoefficients::forRate (48000.0);
    for (const auto& expected : cases)
    {
        const auto [y, side] = settle (expected.k, 0.25f, c, makeKernelBlockValues (expected.k, defaultHeadroomNorm, 0.0f, 100.0f), 48000 * 5);
        EXPECT_NEAR (y, expected.output, 2.0e-6f) << expected.k;
        EXPECT_NEAR (side, expected.side, 2.0e-8f) << expected.k;
    }
}

TEST (CharacterKernels, OnlyKernelsZeroFourFiveAndSevenWriteASide)
{
    const auto c = KernelCoefficients::forRate (oversampledRate);
    for (int k = 0; k < 8; ++k)
    {
        const auto b = makeKernelBlockValues (k, 1.0f, 0.2f, 150.0f);
        CharacterKernelState state;
        float largestSide = 0.0f;
        for (int i = 0; i < 4000; ++i)
        {
            float side = 0.0f;
            const float x = 0.9f * std::sin (static_cast<float> (i) * 0.01f);
            kernels[(size_t) k] (c, x, state, 0, b, &side);
            largestSide = std::max (largestSide, std::abs (side));
        }
        const bool writesSide = k == 0 || k == 4 || k == 5 || k == 7;
        if (writesSide)
            EXPECT_GT (largestSide, 1.0e-5f) << k;
        else
            EXPECT_EQ (largestSide, 0.0f) << k;
    }
}

TEST (CharacterKernels, TransformerRightChannelSitsEightHundredthsOfADecibelLower)
{
    const auto c = KernelCoefficients::forRate (oversampledRate);
    const auto b = makeKernelBlockValues (5, 0.5f, 0.0f, 100.0f);
    CharacterKernelState left, right;
    for (int i = 0; i < 2000; ++i)
    {
        const float x = 0.3f * std::sin (static_cast<float> (i) * 0.003f);
        const float l = characterKernel5 (c, x, left, 0, b, nullptr);
        const float r = characterKernel5 (c, x, right, 1, b, nullptr);
        if (std::abs (l) > 1.0e-3f)
        {
            ASSERT_NEAR (r / l, 0.99083194f, 1.0e-6f) << i;
        }
    }
}

TEST (CharacterKernels, HugeOrHotInputStaysFiniteAndBounded)
{
    const auto c = KernelCoefficients::forRate (oversampledRate);
    for (int k = 0; k < 8; ++k)
    {
        const auto b = makeKernelBlockValues (k, 1.0f, 0.2f, 150.0f);
        CharacterKernelState state;
        for (const float x : { 1.0e30f, -1.0e35f, 4.0f, -0.5f, 1.0e-30f })
            for (int i = 0; i < 100; ++i)
            {
                float side = 0.0f;
                const float y = kernels[(size_t) k] (c, x, state, 0, b, &side);
                ASSERT_TRUE (std::isfinite (side)) << k;
                if (k == 5)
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
    const auto b = makeKernelBlockValues (6, defaultHeadroomNorm, 0.0f, 100.0f);

    std::array<float, 4096> block {};
    block.fill (0.25f);
    block[0] = std::numeric_limits<float>::quiet_NaN();
    block[1] = std::numeric_limits<float>::infinity();

    CharacterKernelState state;
    const float activity = processKernelPass (6, c, dc, block.data(), nullptr, (int) block.size(), state, 0, b);
    EXPECT_LT (std::abs (block[0]), 1.0e-8f); // cleaned to 0 before the kernel
    EXPECT_LT (std::abs (block[1]), 1.0e-8f);
    EXPECT_GT (activity, 0.0f);
    EXPECT_LT (activity, 0.01f);

    // A constant decays through the 7 Hz blocker: after 1 s almost nothing is left.
    for (int pass = 0; pass < 100; ++pass)
    {
        block.fill (0.25f);
        processKernelPass (6, c, dc, block.data(), nullptr, (int) block.size(), state, 0, b);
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

    for (int k = 0; k < 8; ++k)
        for (const float headroomNorm : { 0.0f, defaultHeadroomNorm, 1.0f })
        {
            const auto b = makeKernelBlockValues (k, headroomNorm, 0.1f, 120.0f);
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

                    processKernelPass (k, c, dc, block.data(), sides.data(), length, passState, channel, b);

                    for (int i = 0; i < length; ++i)
                    {
                        float side = 0.0f;
                        const float y = kernels[(size_t) k] (c, expected[(size_t) i], sampleState, channel, b, &side);
                        const float z = y - sampleState.dcIn + dc * sampleState.dcOut;
                        sampleState.dcIn = y;
                        sampleState.dcOut = z;
                        ASSERT_EQ (block[(size_t) i], z) << "kernel " << k << " headroom " << headroomNorm << " pass " << pass << " sample " << i;
                        ASSERT_EQ (sides[(size_t) i], side) << "kernel " << k << " headroom " << headroomNorm << " pass " << pass << " sample " << i;
                    }
                }
            }
        }
}
} // namespace
