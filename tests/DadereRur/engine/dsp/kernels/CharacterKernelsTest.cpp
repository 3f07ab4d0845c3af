#include "CharacterKernelsReference.h"

#include "plugins/DadereRur/engine/dsp/kernels/CharacterKernelPasses.h"
#include "plugins/DadereRur/engine/dsp/cpu/InstructionSets.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
using namespace zarvek::pre;
using zarvek::test::referenceKernel;
using zarvek::test::referenceKernelPass;

/** The default headroom of 20.4 dB. */
constexpr float defaultHeadroomUsed = 0.15f;
constexpr double oversampledRate = 384000.0;
/** A DC blocker with coefficient 1 passes the kernel's output through: the
    product's pass then shows the kernel itself. */
constexpr float noDcBlocking = 1.0f;

const char* labelOf (CharacterId character) { return characterOf (character).label; }

/** The product's pass over one channel's samples, in place. */
float productPass (CharacterId character, const KernelCoefficients& c, float dcCoefficient, std::vector<float>& samples,
                   std::vector<float>* sides, CharacterKernelState& state, const KernelValues& b)
{
    float* channels[] = { samples.data() };
    float* sideChannels[] = { sides != nullptr ? sides->data() : nullptr };
    return processCharacterKernel (character, c, dcCoefficient, channels, sides != nullptr ? sideChannels : nullptr, 1,
                                   static_cast<int> (samples.size()), &state, KernelCourse::steady (b));
}

/** One kernel, sample by sample; the product's form or the reference. */
struct KernelForm
{
    const char* name;
    float (*run) (CharacterId, const KernelCoefficients&, float x, CharacterKernelState&, const KernelValues&, float* side);
};

const KernelForm forms[] = {
    { "product",
      [] (CharacterId character, const KernelCoefficients& c, float x, CharacterKernelState& s, const KernelValues& b, float* side)
      {
          std::vector<float> samples { x }, sides { 0.0f };
          productPass (character, c, noDcBlocking, samples, &sides, s, b);
          *side = sides[0];
          return samples[0];
      } },
    { "reference",
      [] (CharacterId character, const KernelCoefficients& c, float x, CharacterKernelState& s, const KernelValues& b, float* side)
      { return referenceKernel (character, c, x, s, 0, b, side); } },
};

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

TEST (KernelValues, OnlyTheTransformerWorksHotter)
{
    const auto flat = makeKernelValues (CharacterId::graphiteRack, 1.0f, 0.1f, 80.0f);
    EXPECT_EQ (flat.gain, 1.0f);
    EXPECT_EQ (flat.gainInverse, 1.0f);
    EXPECT_EQ (flat.gainDrive, 1.0f);
    EXPECT_EQ (flat.texture, 80.0f);

    const auto noHeadroom = makeKernelValues (CharacterId::transformer, 1.0f, 0.0f, 100.0f);
    EXPECT_NEAR (noHeadroom.gain, 15.848932f, 1.0e-4f);
    EXPECT_NEAR (noHeadroom.gainInverse, 1.0f / 15.848932f, 1.0e-7f);
    EXPECT_NEAR (noHeadroom.gainDrive, 4.5708819f, 1.0e-4f);

    const auto fullHeadroom = makeKernelValues (CharacterId::transformer, 0.0f, 0.0f, 100.0f);
    EXPECT_EQ (fullHeadroom.gain, 1.0f);
    EXPECT_EQ (fullHeadroom.gainInverse, 1.0f);
    EXPECT_EQ (fullHeadroom.gainDrive, 1.0f);
}

/** A pass's course takes equal steps from where the last pass ended and ends
    on the values it is given; "TR"'s gains follow its headroom sample by
    sample. Over four samples from no headroom used to all of it: 0.25, 0.5,
    0.75, 1, and at 0.5 "TR" works 12 dB hotter (gain 3.981, drive 3.981^0.55). */
TEST (KernelCourse, StepsEvenlyToItsEndAndFollowsTheTransformersGains)
{
    const KernelCourse course { makeKernelValues (CharacterId::transformer, 0.0f, 0.0f, 0.0f),
                                makeKernelValues (CharacterId::transformer, 1.0f, 0.2f, 100.0f) };
    const float expectedUsed[] = { 0.25f, 0.5f, 0.75f, 1.0f };
    for (int i = 0; i < 4; ++i)
    {
        const auto values = course.at (CharacterId::transformer, i, 4);
        EXPECT_NEAR (values.headroomUsed, expectedUsed[i], 1.0e-6f) << i;
        EXPECT_NEAR (values.inputHeat, 0.2f * expectedUsed[i], 1.0e-6f) << i;
        EXPECT_NEAR (values.texture, 100.0f * expectedUsed[i], 1.0e-4f) << i;
    }
    const auto middle = course.at (CharacterId::transformer, 1, 4);
    EXPECT_NEAR (middle.gain, 3.9810717f, 1.0e-4f);
    EXPECT_NEAR (middle.gainInverse, 1.0f / 3.9810717f, 1.0e-6f);
    EXPECT_NEAR (middle.gainDrive, 2.1379620f, 1.0e-4f);
    EXPECT_TRUE (course.at (CharacterId::transformer, 3, 4) == course.end);

    EXPECT_TRUE (KernelCourse::steady (course.end).isSteady());
    EXPECT_FALSE (course.isSteady());
}

/** "12" bends a hot signal through tanh (x P) / P, P = 2.8 hot^2 + 0.35, before
    its saturation. That pre-shaping fades in as the heat rises past the point
    where it starts, rather than switching on whole there, which stepped the
    output by x - tanh (0.35 x) / 0.35 (4 % at full scale) wherever the heat
    hovered at it. With a third of the headroom used the heat reaches that
    point at an envelope of 0 dBFS: across it, the settled outputs of constant
    inputs 0.0001 apart differ by no more than the inputs do, about. */
TEST (CharacterKernels, TwelvesPreShapingFadesInAcrossItsThreshold)
{
    const auto c = KernelCoefficients::forRate (oversampledRate);
    const auto values = makeKernelValues (CharacterId::discrete12, 0.75f - 15.0f / 36.0f, 0.0f, 100.0f);
    constexpr int settled = 20000; // 52 ms: 35 of the envelope's attack times
    float previous = 0.0f;
    double largestChange = 0.0;
    for (int step = -50; step <= 50; ++step)
    {
        std::vector<float> samples (settled, 1.0f + 1.0e-4f * static_cast<float> (step));
        CharacterKernelState state;
        productPass (CharacterId::discrete12, c, noDcBlocking, samples, nullptr, state, values);
        if (step > -50)
            largestChange = std::max (largestChange, static_cast<double> (std::abs (samples.back() - previous)));
        previous = samples.back();
    }
    EXPECT_LT (largestChange, 2.0e-4);
}

struct HotCase
{
    CharacterId character;
    float output, side;
};

/** A constant 0.5 on which every follower has settled: envelope, peak, slow
    envelope and all filters at 0.5, so t = 1, pk = 0.5, envDb = -6.0206 and the
    low and mid shares are 1. With 0.6 of the headroom used and input heat 0.1 the heat
    is G = ((-6.0206 - 12) + 27) / 36 + 0.6 + 0.1 = 0.9494 and hot = S(0.7977) =
    0.8938: every kernel compresses, saturates (but "RED", whose threshold is
    0.95) and drives its harmonics; kernel 5's level L is 0.9494, its saturation
    amount 0.6839, and it works 14.4 dB hotter (g = 5.248). Worked by hand from
    the kernel formulas in double precision, the shaper tables at t = 1 being the
    sums of their coefficients. */
TEST (CharacterKernels, HotEnvelopeDrivesEveryKernel)
{
    const HotCase cases[] = {
        { CharacterId::discrete12, 0.460021889f, 0.0363886694f },   // comp 0.9096, s 0.4076, harm 0.0400
        { CharacterId::classA73, 0.804317599f, 0.0f },              // drive 12.32 dB, comp 0.9529, s 0.7028
        { CharacterId::pureOne, 0.725305189f, 0.0f },               // drive 15.10 dB, comp 0.9767, s 0.6169
        { CharacterId::vintage25, 0.731996544f, 0.0f },             // drive 15.66 dB, gain reduction 0.8431
        { CharacterId::graphiteRack, 0.672064863f, 0.179960931f },  // drive 45.91 dB, gain reduction 0.6429
        { CharacterId::transformer, 0.795566974f, 0.000729891418f },
        { CharacterId::redChannel, 0.489760239f, 0.0f },            // comp 0.9795, no saturation
        { CharacterId::console4K, 0.677310596f, 0.0119903811f },    // base 0.8823, gain 0.8999
    };
    constexpr float headroomUsed = 0.6f, inputHeat = 0.1f, x = 0.5f;
    constexpr float transformerGain = 5.2480746f; // 10^(1.2 x 0.6)
    const auto c = KernelCoefficients::forRate (oversampledRate);

    for (const auto& form : forms)
        for (const auto& expected : cases)
        {
            CharacterKernelState state;
            state.envelope = state.peak = state.slowEnvelope = state.smoothed = x;
            state.low1 = state.low2 = state.mid = state.lowEnvelope = state.midEnvelope = x;
            state.trLevel = state.trPeak = state.trLow1 = state.trLow2 = x * transformerGain;

            float side = -1.0f;
            const auto b = makeKernelValues (expected.character, headroomUsed, inputHeat, 100.0f);
            const float y = form.run (expected.character, c, x, state, b, &side);
            EXPECT_NEAR (y, expected.output, 1.0e-5f) << form.name << " " << labelOf (expected.character);
            EXPECT_NEAR (side, expected.side, 1.0e-5f * std::max (1.0e-3f, expected.side)) << form.name << " " << labelOf (expected.character);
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
        std::vector<float> input (length), output (length);
        for (int i = 0; i < length; ++i)
            input[(size_t) i] = static_cast<float> (0.5 * std::sin (2.0 * M_PI * toneHertz * i / oversampledRate));
        output = input;
        CharacterKernelState state;
        productPass (expected.character, c, noDcBlocking, output, nullptr, state, makeKernelValues (expected.character, 1.0f, 0.0f, 100.0f));

        double changeSquares = 0.0, inputSquares = 0.0;
        for (int i = length / 2; i < length; ++i)
        {
            const double change = output[(size_t) i] - input[(size_t) i];
            changeSquares += change * change;
            inputSquares += static_cast<double> (input[(size_t) i]) * input[(size_t) i];
        }
        EXPECT_NEAR (10.0 * std::log10 (changeSquares / inputSquares), expected.changeDb, 0.15) << labelOf (expected.character);
    }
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
        std::vector<float> samples (1000, 0.0f), sides (1000, 1.0f);
        CharacterKernelState state;
        productPass (character, c, noDcBlocking, samples, &sides, state, makeKernelValues (character, 1.0f, 0.2f, 150.0f));
        for (size_t i = 0; i < samples.size(); ++i)
        {
            ASSERT_LT (std::abs (samples[i]), inaudible) << labelOf (character);
            ASSERT_LT (std::abs (sides[i]), inaudible) << labelOf (character);
        }
    }
}

TEST (CharacterKernels, FirstSampleOfRedWorkedByHand)
{
    // x = 0.5 from rest: envelope 0.5 (1 - attack), heat 0, so no saturation;
    // harmonics (0.88 + 0.36) x 0.0025 x 0.5 x 0.01 plus the 0.12 % low-pass term.
    const auto c = KernelCoefficients::forRate (oversampledRate);
    std::vector<float> samples { 0.5f };
    CharacterKernelState state;
    productPass (CharacterId::redChannel, c, noDcBlocking, samples, nullptr, state,
                 makeKernelValues (CharacterId::redChannel, defaultHeadroomUsed, 0.0f, 100.0f));
    EXPECT_NEAR (samples[0], 0.49941574f, 2.0e-7f);
    EXPECT_NEAR (state.envelope, 0.00086730247f, 1.0e-8f);
    EXPECT_EQ (state.peak, 0.5f);
}

struct SettledCase
{
    CharacterId character;
    float output, side;
};

TEST (CharacterKernels, ConstantInputSettlesOnTheEndOfTheShaperCurve)
{
    // At 0.25 and the default headroom the heat is 0.23, too cool for any
    // compression or saturation beyond the resting ones; t settles at +1, low
    // and mid shares at 1, and the slow envelope at 0.25 sets the compression.
    const SettledCase cases[] = {
        { CharacterId::discrete12, 0.25015488f, 0.00065805976f },
        { CharacterId::redChannel, 0.24857630f, 0.0f },
    };
    const auto c = KernelCoefficients::forRate (48000.0);
    for (const auto& expected : cases)
    {
        const auto b = makeKernelValues (expected.character, defaultHeadroomUsed, 0.0f, 100.0f);
        CharacterKernelState state;
        float y = 0.0f, side = 0.0f;
        for (int i = 0; i < 48000 * 5; ++i)
            y = referenceKernel (expected.character, c, 0.25f, state, 0, b, &side);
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
        std::vector<float> samples (4000), sides (4000, 1.0f);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = 0.9f * std::sin (static_cast<float> (i) * 0.01f);
        CharacterKernelState state;
        productPass (character, c, noDcBlocking, samples, &sides, state, makeKernelValues (character, 1.0f, 0.2f, 150.0f));

        float largestSide = 0.0f;
        for (const float side : sides)
            largestSide = std::max (largestSide, std::abs (side));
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
    std::vector<float> left (2000), right;
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = 0.3f * std::sin (static_cast<float> (i) * 0.003f);
    right = left;
    float* channels[] = { left.data(), right.data() };
    CharacterKernelState states[2];
    processCharacterKernel (CharacterId::transformer, c, noDcBlocking, channels, nullptr, 2, static_cast<int> (left.size()), states,
                            KernelCourse::steady (makeKernelValues (CharacterId::transformer, 0.5f, 0.0f, 100.0f)));
    for (size_t i = 0; i < left.size(); ++i)
        if (std::abs (left[i]) > 1.0e-3f)
        {
            ASSERT_NEAR (right[i] / left[i], 0.99083194f, 1.0e-5f) << i;
        }
}

TEST (CharacterKernels, HugeOrHotInputStaysFiniteAndBounded)
{
    const auto c = KernelCoefficients::forRate (oversampledRate);
    for (int index = 0; index < numCharacters; ++index)
    {
        const auto character = characterAt (index);
        std::vector<float> samples, sides;
        for (const float x : { 1.0e30f, -1.0e35f, 4.0f, -0.5f, 1.0e-30f })
            samples.insert (samples.end(), 100, x);
        sides.resize (samples.size());
        CharacterKernelState state;
        productPass (character, c, noDcBlocking, samples, &sides, state, makeKernelValues (character, 1.0f, 0.2f, 150.0f));
        for (size_t i = 0; i < samples.size(); ++i)
        {
            ASSERT_TRUE (std::isfinite (sides[i])) << labelOf (character);
            if (character == CharacterId::transformer)
            {
                ASSERT_LE (std::abs (samples[i]), 8.0f);
            }
        }
    }
}

TEST (KernelPass, CleansShapesAndBlocksDc)
{
    const auto c = KernelCoefficients::forRate (oversampledRate);
    const float dc = std::exp (-6.2831853f * 7.0f / static_cast<float> (oversampledRate));
    const auto b = makeKernelValues (CharacterId::redChannel, defaultHeadroomUsed, 0.0f, 100.0f);

    std::vector<float> block (4096, 0.25f);
    block[0] = std::numeric_limits<float>::quiet_NaN();
    block[1] = std::numeric_limits<float>::infinity();

    CharacterKernelState state;
    const float activity = productPass (CharacterId::redChannel, c, dc, block, nullptr, state, b);
    EXPECT_LT (std::abs (block[0]), 1.0e-8f); // cleaned to 0 before the kernel
    EXPECT_LT (std::abs (block[1]), 1.0e-8f);
    EXPECT_GT (activity, 0.0f);
    EXPECT_LT (activity, 0.01f);

    // A constant decays through the 7 Hz blocker: after 1 s almost nothing is left.
    for (int pass = 0; pass < 100; ++pass)
    {
        std::fill (block.begin(), block.end(), 0.25f);
        productPass (CharacterId::redChannel, c, dc, block, nullptr, state, b);
    }
    EXPECT_LT (std::abs (block.back()), 1.0e-6f);
}

/** The vector builds of the pass this processor can run. */
std::vector<const kernels::PassSet*> vectorPassSets()
{
    std::vector<const kernels::PassSet*> sets;
    if (processorHasAvx2AndFma())
        sets.push_back (&kernels::avx2Passes());
    if (processorHasAvx512vl())
        sets.push_back (&kernels::avx512Passes());
    return sets;
}

/** Every build of the pass this processor can run. */
std::vector<const kernels::PassSet*> passSets()
{
    auto sets = vectorPassSets();
    sets.insert (sets.begin(), &kernels::portablePasses());
    return sets;
}

/** Noise whose level swells from quiet into every kernel's hot range and back,
    from the sample at position on. */
std::vector<float> swellingNoise (long long position, int length, std::mt19937& random)
{
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    std::vector<float> samples ((size_t) length);
    for (int i = 0; i < length; ++i)
    {
        const double t = static_cast<double> (position + i) / oversampledRate;
        const double swell = 0.003 + 2.5 * std::pow (std::sin (t * 20.0), 8.0);
        samples[(size_t) i] = static_cast<float> (swell) * noise (random);
    }
    return samples;
}

/** The product's pass, on the vectorised shaping of either build, against the
    reference worked sample by sample: stereo noise whose level swells from
    quiet into every kernel's hot range and back, passes of lengths that end
    inside a group of lanes and inside a chunk, some with steady values and
    some whose headroom, input heat and texture move sample by sample. The followers are the
    reference's to the bit; the output and the side part differ only where
    tanh enters: its approximation is within 1e-7 of the library's, which the
    saturation stage's slope (up to 4) and the DC blocker (up to 2) can raise
    to a few millionths of full scale. */
TEST (KernelPass, VectorisedShapingMatchesTheReference)
{
    constexpr float tolerance = 1.0e-5f; // -100 dB
    constexpr int passLengths[] = { 4096, 1000, 7, 129, 512 };
    const auto c = KernelCoefficients::forRate (oversampledRate);
    const float dc = std::exp (-6.2831853f * 7.0f / static_cast<float> (oversampledRate));

    for (const auto* set : passSets())
        for (int index = 0; index < numCharacters; ++index)
            for (const float headroomUsed : { 0.0f, defaultHeadroomUsed, 0.6f, 1.0f })
            {
                const auto character = characterAt (index);
                // Two steady passes, then a pass that moves to the other end of the
                // headroom and texture, one steady there, one moving back, and so on.
                const auto valuesOfPass = [&] (int pass)
                {
                    return pass % 4 < 2 ? makeKernelValues (character, headroomUsed, 0.1f, 120.0f)
                                        : makeKernelValues (character, 1.0f - headroomUsed, 0.2f, 40.0f);
                };
                std::mt19937 random (static_cast<unsigned> (index * 10 + static_cast<int> (headroomUsed * 4.0f)));
                CharacterKernelState states[2], referenceStates[2];
                long long position = 0;

                for (int pass = 0; pass < 60; ++pass)
                {
                    const int length = passLengths[pass % 5];
                    std::vector<float> samples[2], sides[2], expected[2], expectedSides[2];
                    for (int ch = 0; ch < 2; ++ch)
                    {
                        samples[ch] = swellingNoise (position, length, random);
                        sides[ch].assign ((size_t) length, -1.0f);
                        expected[ch] = samples[ch];
                        expectedSides[ch].assign ((size_t) length, -1.0f);
                    }
                    position += length;

                    float* channels[] = { samples[0].data(), samples[1].data() };
                    float* sideChannels[] = { sides[0].data(), sides[1].data() };
                    const kernels::Pass io { channels, sideChannels, states, 2, length };
                    const KernelCourse course { valuesOfPass (pass == 0 ? 0 : pass - 1), valuesOfPass (pass) };
                    const float activity = set->run (character, c, dc, io, { &course, ! course.isSteady() }, kernels::tables());

                    float expectedActivity = 0.0f;
                    for (int ch = 0; ch < 2; ++ch)
                        expectedActivity = std::max (expectedActivity, referenceKernelPass (character, c, dc, expected[ch].data(), expectedSides[ch].data(),
                                                                                            length, referenceStates[ch], ch, course));

                    const auto where = [&] { return std::string (set->instructionSet) + " " + labelOf (character) + " headroom "
                                                    + std::to_string (headroomUsed) + " pass " + std::to_string (pass); };
                    for (int ch = 0; ch < 2; ++ch)
                        for (int i = 0; i < length; ++i)
                        {
                            const float scale = std::max (1.0f, std::abs (expected[ch][(size_t) i]));
                            ASSERT_NEAR (samples[ch][(size_t) i], expected[ch][(size_t) i], tolerance * scale) << where() << " channel " << ch << " sample " << i;
                            ASSERT_NEAR (sides[ch][(size_t) i], expectedSides[ch][(size_t) i], tolerance) << where() << " channel " << ch << " sample " << i;
                        }
                    ASSERT_NEAR (activity, expectedActivity, tolerance * std::max (1.0f, expectedActivity)) << where();

                    for (int ch = 0; ch < 2; ++ch)
                    {
                        const auto& s = states[ch];
                        const auto& r = referenceStates[ch];
                        const float followers[] = { s.envelope, s.peak, s.slowEnvelope, s.smoothed, s.low1, s.low2, s.mid, s.lowEnvelope,
                                                    s.midEnvelope, s.trLevel, s.trPeak, s.trLow1, s.trLow2 };
                        const float referenceFollowers[] = { r.envelope, r.peak, r.slowEnvelope, r.smoothed, r.low1, r.low2, r.mid,
                                                             r.lowEnvelope, r.midEnvelope, r.trLevel, r.trPeak, r.trLow1, r.trLow2 };
                        for (size_t f = 0; f < std::size (followers); ++f)
                            ASSERT_EQ (followers[f], referenceFollowers[f]) << where() << " channel " << ch << " follower " << f;
                    }
                }
            }
}

/** Every vector build against the portable one, to the bit: lane by lane they take
    the same steps in the same order. Stereo passes of lengths that end inside a vector
    and inside a chunk, steady and moving, at both ends of the headroom. */
TEST (KernelPass, VectorBuildsMatchThePortableToTheBit)
{
    constexpr int passLengths[] = { 4096, 1000, 7, 129, 512, 17 };
    const auto c = KernelCoefficients::forRate (oversampledRate);
    const float dc = std::exp (-6.2831853f * 7.0f / static_cast<float> (oversampledRate));
    const auto stateBytes = [] (const CharacterKernelState& s)
    {
        std::array<unsigned char, sizeof (CharacterKernelState)> bytes;
        std::memcpy (bytes.data(), &s, sizeof (s));
        return bytes;
    };

    for (const auto* set : vectorPassSets())
        for (int index = 0; index < numCharacters; ++index)
            for (const float headroomUsed : { 0.0f, defaultHeadroomUsed, 1.0f })
            {
                const auto character = characterAt (index);
                const auto valuesOfPass = [&] (int pass)
                {
                    return pass % 3 == 0 ? makeKernelValues (character, headroomUsed, 0.1f, 120.0f)
                                         : makeKernelValues (character, 1.0f - headroomUsed, 0.2f, 40.0f);
                };
                std::mt19937 random (static_cast<unsigned> (index * 10 + static_cast<int> (headroomUsed * 4.0f)));
                CharacterKernelState states[2], portableStates[2];
                long long position = 0;
                for (int pass = 0; pass < 36; ++pass)
                {
                    const int length = passLengths[static_cast<size_t> (pass) % std::size (passLengths)];
                    std::vector<float> samples[2], sides[2], portable[2], portableSides[2];
                    for (int ch = 0; ch < 2; ++ch)
                    {
                        samples[ch] = portable[ch] = swellingNoise (position, length, random);
                        sides[ch] = portableSides[ch] = std::vector<float> ((size_t) length);
                    }
                    position += length;

                    const KernelCourse course { valuesOfPass (pass == 0 ? 0 : pass - 1), valuesOfPass (pass) };
                    const kernels::PassValues values { &course, ! course.isSteady() };
                    float* channels[] = { samples[0].data(), samples[1].data() };
                    float* sideChannels[] = { sides[0].data(), sides[1].data() };
                    const float activity = set->run (character, c, dc, { channels, sideChannels, states, 2, length }, values, kernels::tables());
                    float* portableChannels[] = { portable[0].data(), portable[1].data() };
                    float* portableSideChannels[] = { portableSides[0].data(), portableSides[1].data() };
                    const float portableActivity = kernels::portablePasses().run (
                        character, c, dc, { portableChannels, portableSideChannels, portableStates, 2, length }, values, kernels::tables());

                    const auto where = [&] { return std::string (set->instructionSet) + " " + labelOf (character) + " headroom "
                                                    + std::to_string (headroomUsed) + " pass " + std::to_string (pass); };
                    for (int ch = 0; ch < 2; ++ch)
                    {
                        ASSERT_EQ (samples[ch], portable[ch]) << where() << " channel " << ch;
                        ASSERT_EQ (sides[ch], portableSides[ch]) << where() << " channel " << ch;
                        ASSERT_EQ (stateBytes (states[ch]), stateBytes (portableStates[ch])) << where() << " channel " << ch;
                    }
                    ASSERT_EQ (activity, portableActivity) << where();
                }
            }
}

/** A mono pass is the first channel of a stereo one. */
TEST (KernelPass, MonoRunsTheFirstChannelAlone)
{
    const auto c = KernelCoefficients::forRate (oversampledRate);
    const float dc = std::exp (-6.2831853f * 7.0f / static_cast<float> (oversampledRate));
    for (int index = 0; index < numCharacters; ++index)
    {
        const auto character = characterAt (index);
        const auto b = makeKernelValues (character, 1.0f, 0.0f, 100.0f);
        std::vector<float> left (999), right (999);
        for (size_t i = 0; i < left.size(); ++i)
        {
            left[i] = 0.7f * std::sin (static_cast<float> (i) * 0.02f);
            right[i] = -0.2f * std::sin (static_cast<float> (i) * 0.05f);
        }
        auto mono = left;
        std::vector<float> monoSides (left.size()), stereoSides[2] { std::vector<float> (left.size()), std::vector<float> (left.size()) };

        CharacterKernelState monoState, stereoStates[2];
        productPass (character, c, dc, mono, &monoSides, monoState, b);
        float* channels[] = { left.data(), right.data() };
        float* sides[] = { stereoSides[0].data(), stereoSides[1].data() };
        processCharacterKernel (character, c, dc, channels, sides, 2, static_cast<int> (left.size()), stereoStates, KernelCourse::steady (b));

        EXPECT_EQ (mono, left) << labelOf (character);
        EXPECT_EQ (monoSides, stereoSides[0]) << labelOf (character);
        EXPECT_EQ (monoState.envelope, stereoStates[0].envelope) << labelOf (character);
        EXPECT_EQ (monoState.dcOut, stereoStates[0].dcOut) << labelOf (character);
    }
}
} // namespace
