/*
 * Checks two promises of PreampChain: the dry and wet signals both arrive at the reported latency
 * however long it is, and non-finite console values leave the output exactly as if they were
 * neutral. The fixture prepares a chain, feeds it a signal in blocks and returns the processed
 * copy. Chains work on the fixture's parameters, meters and flags, so they live inside a test body
 * and go before the fixture does.
 */
#include "plugins/DadereRur/engine/DadereRurAudioProcessor.h"
#include "plugins/DadereRur/engine/PreampChain.h"
#include "support/JuceEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using zarvek::pre::PreampChain;

/** A chain on a processor's parameter state, outside the block routine. */
class Chain : public testing::Test
{
protected:
    // Takes the value in the parameter's own units and converts it, since the host setter expects
    // 0 to 1. The id must name an existing parameter.
    void setPlain (const char* id, float plain)
    {
        auto* p = owner.parameters.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    }

    void prepare (PreampChain& chain, double rate, int blockSize, int modelLatency)
    {
        chain.prepareOversampling (rate, blockSize, 2);
        PreampChain::Preparation p;
        p.sampleRate = rate;
        p.blockSize = blockSize;
        p.numChannels = 2;
        p.modelLatency = modelLatency;
        chain.prepare (p);
    }

    juce::AudioBuffer<float> run (PreampChain& chain, const juce::AudioBuffer<float>& input, int blockSize,
                                  const PreampChain::PassContext& context = {})
    {
        // The chain processes in place, so a copy keeps the input for the comparison.
        juce::AudioBuffer<float> output (input);
        for (int start = 0; start < input.getNumSamples(); start += blockSize)
        {
            // Refers to output's memory without copying. The last pass may be shorter: 20000
            // samples in blocks of 512 end with one of 32.
            juce::AudioBuffer<float> pass (output.getArrayOfWritePointers(), 2, start, std::min (blockSize, input.getNumSamples() - start));
            chain.process (pass, context);
        }
        return output;
    }

    static juce::AudioBuffer<float> noise (int samples)
    {
        juce::AudioBuffer<float> buffer (2, samples);
        // A fixed seed gives the same noise on every run, with values from -0.5 up to 0.5.
        juce::Random random (11);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < samples; ++i)
                buffer.setSample (c, i, random.nextFloat() - 0.5f);
        return buffer;
    }

    PreampChain makeChain()
    {
        return PreampChain (owner.parameters, { meters[0], meters[1], meters[2], meters[3], results, succeeded, levelMatch });
    }

    DadereRurAudioProcessor owner; // only for its parameter state
    std::atomic<float> meters[4] {};
    std::atomic<int> results { 0 };
    std::atomic<bool> succeeded { false };
    zarvek::pre::LevelMatchState levelMatch;
};

TEST_F (Chain, DelaysHoldTheLongestLatencyOfAnySupportedRate)
{
    // A model latency far beyond the delays' usual 2048 samples, as models
    // resampled to a 768 kHz host rate need: nothing may be cut short.
    constexpr int modelLatency = 6000;
    // Set before the chain is prepared so that it is fully dry from the first sample; a ramp would
    // break the exact comparison below.
    setPlain ("mix", 0.0f);
    auto chain = makeChain();
    prepare (chain, 768000.0, 512, modelLatency);
    const int latency = chain.getReportedLatency();
    ASSERT_GT (latency, modelLatency);

    const auto input = noise (20000);
    const auto output = run (chain, input, 512);
    // Exact equality means the dry path may only delay, not scale or filter.
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n + latency < input.getNumSamples(); ++n)
            ASSERT_EQ (output.getSample (c, n + latency), input.getSample (c, n)) << c << " " << n;

    // The wet path is delayed by the same amount: silence until the latency has passed.
    setPlain ("mix", 100.0f);
    auto wet = makeChain();
    prepare (wet, 768000.0, 512, modelLatency);
    juce::AudioBuffer<float> impulse (2, 8192);
    impulse.clear();
    impulse.setSample (0, 0, 0.5f);
    impulse.setSample (1, 0, 0.5f);
    const auto response = run (wet, impulse, 512);
    EXPECT_LT (response.getMagnitude (0, 0, modelLatency), 1.0e-6f);
    // The window starts where the silence check ends and reaches 64 samples past the reported
    // latency. A peak above a tenth of the 0.5 impulse must fall inside it.
    EXPECT_GT (response.getMagnitude (0, modelLatency, latency - modelLatency + 64), 0.05f);
}

TEST_F (Chain, NonFiniteConsoleValuesPlayAsNeutral)
{
    const auto input = noise (48000 / 2);

    // The reference run uses the default context and leaves the alive target unset.
    auto neutral = makeChain();
    prepare (neutral, 48000.0, 256, 0);
    PreampChain::PassContext plain;
    const auto expected = run (neutral, input, 256, plain);

    // Infinities are tried as well as NaN because plain clamping would turn them into an end of
    // the range, which is not neutral.
    for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity() })
    {
        SCOPED_TRACE (bad);
        // Each value gets a new chain, so nothing left in the filters by the one before can affect
        // it.
        auto chain = makeChain();
        prepare (chain, 48000.0, 256, 0);
        chain.setAliveTarget (bad);
        PreampChain::PassContext context;
        context.tonePreDriveDb = bad;
        context.toneAlive = bad;
        const auto output = run (chain, input, 256, context);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_EQ (output.getSample (c, i), expected.getSample (c, i)) << c << " " << i;
    }
}
} // namespace
