/*
 * Checks the kernel oversampler: how many stages a host rate gets, what delay a pass up and down
 * costs, and that its samples are exactly right. Exactness is tested bit for bit, against juce's
 * own oversampler and, for the joint down pass, against two oversamplers working alone. Both
 * comparisons run on each build of the passes that this processor can execute, with one to three
 * stages and one or two channels. The filters keep state between blocks, so compared oversamplers
 * must be given the same blocks in the same order.
 */
#include "plugins/DadereRur/engine/dsp/cpu/InstructionSets.h"
#include "plugins/DadereRur/engine/dsp/oversampling/KernelOversampling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <tuple>
#include <vector>

namespace
{
using zarvek::pre::makeKernelOversampler;
using zarvek::pre::oversamplingStagesFor;

struct RateCase
{
    double rate;
    int stages;
};

TEST (KernelOversampling, StagesFollowTheHostRate)
{
    // The limits are 88200 and 176400 Hz, and each belongs to the range above it: 88199 still gets
    // three stages, 88200 gets two.
    const RateCase cases[] = {
        { 8000.0, 3 },  { 44100.0, 3 },  { 48000.0, 3 },  { 88199.0, 3 },
        { 88200.0, 2 }, { 96000.0, 2 },  { 176399.0, 2 }, { 176400.0, 1 },
        { 192000.0, 1 }, { 768000.0, 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (oversamplingStagesFor (c.rate), c.stages) << c.rate;
}

TEST (KernelOversampling, OversampledRateStaysAbove350kHz)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        const auto oversampler = makeKernelOversampler (2, oversamplingStagesFor (rate), 64);
        // Each stage doubles the rate, so 44.1 kHz with three stages gives 8 x 44100 = 352800 Hz,
        // exactly the bound, while 48, 96 and 192 kHz all arrive at 384000 Hz.
        EXPECT_GE (static_cast<double> (oversampler->getOversamplingFactor()) * rate, 352800.0) << rate;
    }
}

/** The latency it reports is a whole number of samples and is the real delay
    of a pass up and down: the low-frequency group delay of its impulse response. */
TEST (KernelOversampling, ReportsItsRealWholeSampleLatency)
{
    constexpr int length = 512;

    for (int stages = 1; stages <= 3; ++stages)
    {
        const auto oversampler = makeKernelOversampler (1, stages, length);
        const float latency = oversampler->getLatencyInSamples();
        EXPECT_EQ (latency, std::round (latency)) << stages;

        juce::AudioBuffer<float> impulse (1, length);
        impulse.clear();
        impulse.setSample (0, 0, 1.0f);
        juce::dsp::AudioBlock<float> block (impulse);
        oversampler->processSamplesUp (block);
        oversampler->processSamplesDown (block);

        // The sum of n h[n] divided by the sum of h[n] is the group delay at 0 Hz. A pure delay of
        // 5 samples would give moment 5 and sum 1, so 5. The sum alone is the gain at 0 Hz, which
        // has to be 1.
        double sum = 0.0, moment = 0.0;
        for (int n = 0; n < length; ++n)
        {
            sum += impulse.getSample (0, n);
            moment += n * static_cast<double> (impulse.getSample (0, n));
        }
        EXPECT_NEAR (sum, 1.0, 1.0e-3) << stages;
        EXPECT_NEAR (moment / sum, latency, 0.05) << stages;
        std::printf ("oversampler: %d stage(s), latency %.1f samples\n", stages, static_cast<double> (latency));
    }
}

/** The builds of the passes this processor runs. */
std::vector<const zarvek::pre::oversampling::PassSet*> passSets()
{
    namespace oversampling = zarvek::pre::oversampling;
    // The portable build is always tested. The other two are added only after asking the
    // processor, since executing instructions it lacks would abort the test program.
    std::vector<const oversampling::PassSet*> sets { &oversampling::portablePasses() };
    if (zarvek::pre::processorHasAvx2AndFma())
        sets.push_back (&oversampling::avx2Passes());
    if (zarvek::pre::processorHasAvx512vl())
        sets.push_back (&oversampling::avx512Passes());
    return sets;
}

/** Ours, on every build of its passes, must give juce's polyphase IIR
    oversampler (maximum quality, integer latency) bit for bit: the
    up-sampled block and the down-sampled result, over blocks of changing
    size, with the oversampled signal shaped in between, and again after a
    reset. */
void matchJuce (int stages, int channels, const zarvek::pre::oversampling::PassSet& passes)
{
    constexpr int blockSize = 300;
    const auto ours = std::make_unique<zarvek::pre::KernelOversampler> (channels, stages, blockSize, passes);
    juce::dsp::Oversampling<float> reference (static_cast<size_t> (channels), static_cast<size_t> (stages),
                                              juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, true);
    reference.initProcessing (blockSize);
    ASSERT_EQ (ours->getLatencyInSamples(), reference.getLatencyInSamples());
    ASSERT_EQ (ours->getOversamplingFactor(), reference.getOversamplingFactor());

    juce::Random random (11);
    for (int round = 0; round < 2; ++round)
    {
        // The next size is size x 7 modulo 300, plus 1, so it stays within 1 to blockSize: 1, 8,
        // 57, 100, 101, 108 and so on.
        for (int block = 0, size = 1; block < 40; ++block, size = size * 7 % blockSize + 1)
        {
            juce::AudioBuffer<float> input (channels, size);
            // Blocks 4, 9, 14 and so on hold noise of at most 0.5e-9, the others up to 0.75, so
            // the match also has to hold while the filter states die away and grow again.
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < size; ++i)
                    input.setSample (c, i, (random.nextFloat() - 0.5f) * (block % 5 == 4 ? 1.0e-9f : 1.5f));
            juce::AudioBuffer<float> expected (input);

            juce::dsp::AudioBlock<float> ourBlock (input), referenceBlock (expected);
            auto ourUp = ours->processSamplesUp (ourBlock);
            auto referenceUp = reference.processSamplesUp (referenceBlock);
            ASSERT_EQ (ourUp.getNumSamples(), referenceUp.getNumSamples());
            ASSERT_EQ (ourUp.getNumChannels(), referenceUp.getNumChannels());
            for (size_t c = 0; c < ourUp.getNumChannels(); ++c)
                for (size_t i = 0; i < ourUp.getNumSamples(); ++i)
                {
                    ASSERT_EQ (ourUp.getSample ((int) c, (int) i), referenceUp.getSample ((int) c, (int) i))
                        << "up, round " << round << " block " << block << " channel " << c << " sample " << i;
                    // One shaped value, computed from our sample, goes into both up-sampled
                    // blocks, so both down passes start from identical input. They read what is
                    // written through these views, not the original input.
                    const float shaped = std::tanh (2.0f * ourUp.getSample ((int) c, (int) i));
                    ourUp.setSample ((int) c, (int) i, shaped);
                    referenceUp.setSample ((int) c, (int) i, shaped);
                }

            ours->processSamplesDown (ourBlock);
            reference.processSamplesDown (referenceBlock);
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < size; ++i)
                    ASSERT_EQ (input.getSample (c, i), expected.getSample (c, i))
                        << "down, round " << round << " block " << block << " channel " << c << " sample " << i;
        }
        // The second round continues with fresh noise, so state left behind by only one of the
        // resets would show as a difference.
        ours->reset();
        reference.reset();
    }
}

class KernelOversamplerMatchesJuce : public testing::TestWithParam<std::tuple<int, int>>
{
};

TEST_P (KernelOversamplerMatchesJuce, SampleForSample)
{
    const auto [stages, channels] = GetParam();
    for (const auto* passes : passSets())
    {
        SCOPED_TRACE (passes->instructionSet);
        // A failed ASSERT only leaves the helper, so the remaining builds still run, and the trace
        // tells which build failed.
        matchJuce (stages, channels, *passes);
    }
}

INSTANTIATE_TEST_SUITE_P (StagesAndChannels, KernelOversamplerMatchesJuce,
                          testing::Combine (testing::Values (1, 2, 3), testing::Values (1, 2)));

/** Two oversamplers down-sampled in the same loops (the kernel path's main
    and side ones) give, bit for bit, what each gives on its own. */
void downTogetherAsEachAlone (int stages, int channels, const zarvek::pre::oversampling::PassSet& passes)
{
    constexpr int blockSize = 200;
    const auto make = [&] { return std::make_unique<zarvek::pre::KernelOversampler> (channels, stages, blockSize, passes); };
    // Each oversampler holds its own filter state, so the pair and the two that run alone have to
    // be four separate objects with the same settings.
    const auto main = make(), side = make(), mainAlone = make(), sideAlone = make();

    juce::Random random (5);
    // The sizes run 1, 6, 31, 156, 181, 106 and so on, within 1 to 200. State carries over from
    // block to block, so an error in the joint pass can also surface in a later block.
    for (int block = 0, size = 1; block < 30; ++block, size = size * 5 % blockSize + 1)
    {
        juce::AudioBuffer<float> mainIn (channels, size), sideIn (channels, size);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < size; ++i)
            {
                mainIn.setSample (c, i, random.nextFloat() - 0.5f);
                // The side noise is drawn separately and at a tenth of the main level, so signals
                // swapped or mixed in the joint loops would not compare equal.
                sideIn.setSample (c, i, 0.1f * (random.nextFloat() - 0.5f));
            }
        auto mainAloneIn = mainIn, sideAloneIn = sideIn;
        juce::dsp::AudioBlock<float> mainBlock (mainIn), sideBlock (sideIn), mainAloneBlock (mainAloneIn), sideAloneBlock (sideAloneIn);

        main->processSamplesUp (mainBlock);
        side->processSamplesUp (sideBlock);
        // Both must have been up-sampled first. The call writes main's result into mainBlock and
        // side's into sideBlock, over the inputs, which is why the lone pair works on copies made
        // beforehand.
        main->processSamplesDownWith (*side, mainBlock, sideBlock);

        mainAlone->processSamplesUp (mainAloneBlock);
        sideAlone->processSamplesUp (sideAloneBlock);
        mainAlone->processSamplesDown (mainAloneBlock);
        sideAlone->processSamplesDown (sideAloneBlock);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < size; ++i)
            {
                ASSERT_EQ (mainIn.getSample (c, i), mainAloneIn.getSample (c, i)) << "block " << block << " channel " << c << " sample " << i;
                ASSERT_EQ (sideIn.getSample (c, i), sideAloneIn.getSample (c, i)) << "block " << block << " channel " << c << " sample " << i;
            }
    }
}

class KernelOversamplerPair : public testing::TestWithParam<std::tuple<int, int>>
{
};

TEST_P (KernelOversamplerPair, DownTogetherAsEachAlone)
{
    const auto [stages, channels] = GetParam();
    for (const auto* passes : passSets())
    {
        SCOPED_TRACE (passes->instructionSet);
        downTogetherAsEachAlone (stages, channels, *passes);
    }
}

// Three stage counts times two channel counts make six cases, each run on every build that
// passSets() returns.
INSTANTIATE_TEST_SUITE_P (StagesAndChannels, KernelOversamplerPair, testing::Combine (testing::Values (1, 2, 3), testing::Values (1, 2)));
} // namespace
