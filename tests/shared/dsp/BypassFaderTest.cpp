#include "plugins/shared/dsp/BypassFader.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
using zarvek::BypassFader;

constexpr double rate = 48000.0;
constexpr int rampSamples = 960; // 20 ms

/** A chain that marks its passes: it adds 1 to every sample and records the pass lengths. */
struct MarkingChain
{
    void operator() (juce::AudioBuffer<float>& pass)
    {
        passes.push_back (pass.getNumSamples());
        for (int c = 0; c < pass.getNumChannels(); ++c)
            for (int i = 0; i < pass.getNumSamples(); ++i)
                pass.setSample (c, i, pass.getSample (c, i) + 1.0f);
    }

    std::vector<int> passes;
};

struct DryPasses
{
    void operator() (const juce::AudioBuffer<float>&, const juce::AudioBuffer<float>&, int length) { passes.push_back (length); }
    std::vector<int> passes;
};

juce::AudioBuffer<float> ramp (int channels, int samples, float start = 0.0f)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, start + static_cast<float> (i) * 0.001f);
    return buffer;
}

TEST (BypassFader, SplitsALongBlockIntoPreparedPasses)
{
    BypassFader fader;
    fader.setWet (true);
    fader.prepare ({ rate, 256, 2, 10.0f });
    MarkingChain chain;
    DryPasses dry;
    auto block = ramp (2, 1000);
    fader.process (block, true, chain, dry);
    EXPECT_EQ (chain.passes, (std::vector<int> { 256, 256, 256, 232 }));
    EXPECT_TRUE (dry.passes.empty());
}

TEST (BypassFader, FadesToTheDelayedDrySignalThenStopsCallingTheChain)
{
    constexpr int latency = 37;
    BypassFader fader;
    fader.setWet (true);
    fader.prepare ({ rate, 512, 2, static_cast<float> (latency) });
    MarkingChain chain;
    DryPasses dry;

    juce::AudioBuffer<float> input (2, 4096);
    for (int i = 0; i < 4096; ++i)
        for (int c = 0; c < 2; ++c)
            input.setSample (c, i, static_cast<float> (i + 1) * (c == 0 ? 1.0f : -1.0f));
    // Past the first block, which takes its state at once.
    juce::AudioBuffer<float> silence (2, 512);
    silence.clear();
    fader.process (silence, true, chain, dry);
    chain.passes.clear();

    auto block = input;
    for (int start = 0; start < 4096; start += 512)
    {
        juce::AudioBuffer<float> part (block.getArrayOfWritePointers(), 2, start, 512);
        fader.process (part, false, chain, dry);
    }

    // The ramp spans 20 ms from full wet; the chain runs until the gain reaches 0.
    EXPECT_EQ (chain.passes.size(), 2u);
    EXPECT_EQ (dry.passes.size(), 6u);
    EXPECT_TRUE (fader.isSettled (false));
    for (int i = rampSamples; i < 4096; ++i)
        ASSERT_EQ (block.getSample (0, i), i >= latency ? input.getSample (0, i - latency) : 0.0f) << i;
    // Mid-ramp: between dry and chain output; the gain takes its first step on sample 0.
    const float d = input.getSample (0, 480 - latency), w = input.getSample (0, 480) + 1.0f;
    const float g = 1.0f - 481.0f / rampSamples;
    EXPECT_NEAR (block.getSample (0, 480), d + (w - d) * g, 1.0e-3f);
}

TEST (BypassFader, TurningBackMidRampTakesAFullRampFromWhereItWas)
{
    BypassFader fader;
    fader.setWet (true);
    fader.prepare ({ rate, 480, 1, 0.0f });
    MarkingChain chain;
    DryPasses dry;
    juce::AudioBuffer<float> block (1, 480);

    block.clear();
    fader.process (block, true, chain, dry); // the first block, which takes its state at once
    block.clear();
    fader.process (block, false, chain, dry); // half way down
    EXPECT_NEAR (fader.getWetGain(), 0.5f, 1.0e-5f);

    block.clear();
    fader.process (block, true, chain, dry);
    EXPECT_FALSE (fader.isSettled (true));
    EXPECT_NEAR (fader.getWetGain(), 0.75f, 1.0e-5f); // 0.5 + 0.5 x 480/960

    for (int i = 0; i < 2; ++i)
    {
        block.clear();
        fader.process (block, true, chain, dry);
    }
    EXPECT_TRUE (fader.isSettled (true));
}

/** After a prepare or a reset the first block takes its state at once, as a host's
    first values do: bypassed from the start, the delayed dry signal plays from the
    first sample and the chain is never called; wet from the start, the chain's. */
TEST (BypassFader, TheFirstBlockAfterAPrepareOrResetTakesItsStateAtOnce)
{
    constexpr int latency = 5;
    BypassFader fader;
    fader.setWet (true);
    fader.prepare ({ rate, 256, 1, static_cast<float> (latency) });
    MarkingChain chain;
    DryPasses dry;

    const auto input = ramp (1, 256, 1.0f);
    auto block = input;
    fader.process (block, false, chain, dry);
    EXPECT_TRUE (chain.passes.empty());
    EXPECT_TRUE (fader.isSettled (false));
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (block.getSample (0, i), i >= latency ? input.getSample (0, i - latency) : 0.0f) << i;

    fader.reset();
    block = input;
    fader.process (block, true, chain, dry);
    EXPECT_EQ (chain.passes, (std::vector<int> { 256 }));
    EXPECT_TRUE (fader.isSettled (true));
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (block.getSample (0, i), input.getSample (0, i) + 1.0f) << i;
}

TEST (BypassFader, CleansNonFiniteInputEverywhere)
{
    BypassFader fader;
    fader.setWet (false);
    fader.prepare ({ rate, 64, 2, 3.0f });
    juce::AudioBuffer<float> seen (2, 64);
    auto runChain = [] (juce::AudioBuffer<float>&) {};
    auto runDry = [&seen] (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>&, int length)
    {
        for (int c = 0; c < 2; ++c)
            seen.copyFrom (c, 0, input, c, 0, length);
    };

    juce::AudioBuffer<float> block (2, 64);
    block.clear();
    block.setSample (0, 5, std::numeric_limits<float>::quiet_NaN());
    block.setSample (1, 6, -std::numeric_limits<float>::infinity());
    fader.process (block, false, runChain, runDry);

    EXPECT_EQ (seen.getSample (0, 5), 0.0f);
    EXPECT_EQ (seen.getSample (1, 6), 0.0f);
    EXPECT_EQ (block.getSample (0, 8), 0.0f); // the delayed dry copy of sample 5
    EXPECT_EQ (block.getSample (1, 9), 0.0f);
}

TEST (BypassFader, LeavesBlocksItCannotHandleUntouched)
{
    MarkingChain chain;
    DryPasses dry;
    auto block = ramp (2, 64, 0.5f);
    const auto original = block;

    BypassFader unprepared;
    unprepared.process (block, true, chain, dry);

    BypassFader fader;
    fader.setWet (true);
    fader.prepare ({ rate, 64, 2, 4.0f });
    juce::AudioBuffer<float> empty (2, 0);
    fader.process (empty, true, chain, dry);
    juce::AudioBuffer<float> noChannels (0, 64);
    fader.process (noChannels, true, chain, dry);

    EXPECT_TRUE (chain.passes.empty());
    EXPECT_TRUE (dry.passes.empty());
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ (block.getSample (1, i), original.getSample (1, i));
}
} // namespace
