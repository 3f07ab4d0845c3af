#include "plugins/DadereRur/engine/dsp/alive/AliveSag.h"
#include "support/audio/Signals.h"

#include <gtest/gtest.h>

namespace
{
using zarvek::pre::AliveEngine;
using zarvek::pre::AliveSag;
using zarvek::pre::CharacterPush;
using zarvek::PieceRamp;

constexpr double rate = 48000.0;
constexpr int pass = 256;

/** Pushes that make the detector hear 1 x and 3 x (1 + 1.5 x 1 + 0.5) the signal. */
const CharacterPush unpushed { PieceRamp::steady (0.0f), PieceRamp::steady (0.0f) };
const CharacterPush pushedToThree { PieceRamp::steady (1.0f), PieceRamp::steady (0.5f) };

/** The chain around the sag in miniature: sag pass, a delay of the chain
    latency standing in for kernel and model, then the post-gain. */
struct MiniChain
{
    explicit MiniChain (float latency)
    {
        engine.prepare ({ rate, 512, 2 });
        sag.prepare ({ rate, pass, 2, latency });
        modelDelay.setMaximumDelayInSamples (static_cast<int> (latency) + 1);
        modelDelay.prepare ({ rate, pass, 2 });
        modelDelay.setDelay (latency);
    }

    /** Returns whether the sag ran. */
    bool process (juce::AudioBuffer<float>& buffer, bool aliveOn)
    {
        const bool sagRan = sag.process (engine, buffer, 2, aliveOn, unpushed);
        juce::dsp::AudioBlock<float> block (buffer);
        modelDelay.process (juce::dsp::ProcessContextReplacing<float> (block));
        if (sagRan)
            sag.applyPostGain (buffer, 2);
        return sagRan;
    }

    AliveEngine engine;
    AliveSag sag;
    juce::dsp::DelayLine<float> modelDelay;
};

/** Whatever the sag does before the model, after it the signal is the input
    delayed by the latency: the sag cancels (here the "model" is linear). */
TEST (AliveSag, PostGainCancelsTheSagBehindTheLatency)
{
    for (const float latency : { 300.0f, 6000.0f }) // the second needs a line larger than usual
    {
        SCOPED_TRACE (latency);
        MiniChain chain (latency);
        chain.engine.setTarget (4.0f);
        juce::AudioBuffer<float> buffer (2, pass);
        std::vector<float> input, output;

        double largestSag = 0.0;
        for (long long start = 0; start < static_cast<long long> (rate); start += pass)
        {
            zarvek::test::fillSine (buffer, 110.0, rate, 0.8f, start);
            input.insert (input.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + pass);
            ASSERT_TRUE (chain.process (buffer, true));
            largestSag = std::max (largestSag, chain.engine.sagDepth (0));
            output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + pass);
        }

        EXPECT_GT (largestSag, 0.5);
        const auto delay = static_cast<size_t> (latency);
        for (size_t i = delay; i < output.size(); ++i)
            ASSERT_NEAR (output[i], input[i - delay], 1.0e-5f) << i;
    }
}

TEST (AliveSag, RaisesTheSignalIntoTheModel)
{
    AliveEngine engine;
    engine.prepare ({ rate, 512, 2 });
    AliveSag sag;
    sag.prepare ({ rate, pass, 2, 100.0f });

    juce::AudioBuffer<float> buffer (2, pass);
    for (long long start = 0; start < static_cast<long long> (rate); start += pass)
    {
        zarvek::test::fillSine (buffer, 110.0, rate, 0.9f, start);
        sag.process (engine, buffer, 2, true, pushedToThree);
    }

    juce::AudioBuffer<float> original (2, pass);
    zarvek::test::fillSine (original, 110.0, rate, 0.9f, static_cast<long long> (rate) + 64);
    zarvek::test::fillSine (buffer, 110.0, rate, 0.9f, static_cast<long long> (rate) + 64);
    sag.process (engine, buffer, 2, true, pushedToThree);
    const double e = 1.0 - engine.sagDepth (0);
    EXPECT_LT (e, 1.0);
    EXPECT_GE (e, 0.925);
    EXPECT_NEAR (buffer.getSample (0, pass - 1), original.getSample (0, pass - 1) / e, 1.0e-3);
}

/** "alive" switched off: the sag fades within 10 ms and keeps running for the
    latency plus one sample (in whole passes) so the post-gain returns to
    unity; then only the detector runs and the signal passes untouched. */
TEST (AliveSag, SwitchingOffRunsOutTheTailThenOnlyDetects)
{
    constexpr float latency = 700.0f;
    MiniChain chain (latency);
    juce::AudioBuffer<float> buffer (2, pass);
    long long start = 0;
    auto next = [&] (bool aliveOn)
    {
        zarvek::test::fillSine (buffer, 110.0, rate, 0.8f, start);
        start += pass;
        return chain.process (buffer, aliveOn);
    };

    for (int p = 0; p < 100; ++p)
        next (true);

    int sagPasses = 0;
    while (next (false))
        ASSERT_LT (++sagPasses, 100);

    // 10 ms of fade (480 samples: 2 passes), then 701 samples of tail: 3 more passes.
    EXPECT_EQ (sagPasses, 2 + 3);
    EXPECT_EQ (chain.engine.getSwitchAmount(), 0.0);

    zarvek::test::fillSine (buffer, 110.0, rate, 0.8f, start);
    const juce::AudioBuffer<float> before (buffer);
    EXPECT_FALSE (chain.sag.process (chain.engine, buffer, 2, false, unpushed));
    for (int i = 0; i < pass; ++i)
        ASSERT_EQ (buffer.getSample (1, i), before.getSample (1, i));
}

TEST (AliveSag, NonFiniteSamplesCountAsSilence)
{
    for (const bool aliveOn : { true, false })
    {
        AliveEngine engine;
        engine.prepare ({ rate, 512, 2 });
        AliveSag sag;
        sag.prepare ({ rate, pass, 2, 10.0f });

        juce::AudioBuffer<float> buffer (2, pass);
        buffer.clear();
        buffer.setSample (0, 3, std::numeric_limits<float>::quiet_NaN());
        buffer.setSample (1, 4, std::numeric_limits<float>::infinity());
        sag.process (engine, buffer, 2, aliveOn, unpushed);

        EXPECT_EQ (buffer.getSample (0, 3), 0.0f);
        EXPECT_EQ (buffer.getSample (1, 4), 0.0f);
        EXPECT_EQ (engine.getTelemetryLevel(), 0.0);
    }
}

TEST (AliveSag, MonoPassDrivesOneDetectorChannel)
{
    AliveEngine engine;
    engine.prepare ({ rate, 512, 1 });
    AliveSag sag;
    sag.prepare ({ rate, pass, 2, 10.0f });

    juce::AudioBuffer<float> buffer (1, pass);
    for (int p = 0; p < 100; ++p)
    {
        zarvek::test::fillSine (buffer, 110.0, rate, 0.5f, p * pass);
        sag.process (engine, buffer, 1, true, unpushed);
    }
    EXPECT_GT (engine.getEnvelopeA (0), 0.0);
    EXPECT_EQ (engine.getEnvelopeA (1), 0.0);
}
/** The detector hears each sample at the push where its courses stand there, so a pass
    whose headroom and heat move sounds, sample for sample, as the same pass cut into
    single samples, each handed its place on the courses. Before, the whole pass was heard
    at its end's push. With "alive" on (the sag) and off (the detector alone). */
TEST (AliveSag, FollowsThePushAlongThePass)
{
    const CharacterPush moving { { 0.1f, 0.9f }, { 0.0f, 0.2f } };
    for (const bool aliveOn : { true, false })
    {
        SCOPED_TRACE (aliveOn ? "alive on" : "alive off");
        AliveEngine wholeEngine, cutEngine;
        AliveSag whole, cut;
        for (auto* engine : { &wholeEngine, &cutEngine })
            engine->prepare ({ rate, 512, 2 });
        for (auto* sag : { &whole, &cut })
            sag->prepare ({ rate, pass, 2, 10.0f });

        juce::AudioBuffer<float> wholePass (2, pass), cutPass (2, pass);
        zarvek::test::fillSine (wholePass, 110.0, rate, 0.9f, 0);
        cutPass.makeCopyOf (wholePass);
        whole.process (wholeEngine, wholePass, 2, aliveOn, moving);
        for (int i = 0; i < pass; ++i)
        {
            juce::AudioBuffer<float> sample (cutPass.getArrayOfWritePointers(), 2, i, 1);
            const auto at = [i] (const PieceRamp& course) { return PieceRamp::steady (course.at (i, pass)); };
            cut.process (cutEngine, sample, 2, aliveOn, { at (moving.headroomUsed), at (moving.inputHeat) });
        }

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < pass; ++i)
                ASSERT_EQ (wholePass.getSample (c, i), cutPass.getSample (c, i)) << c << ", " << i;
        EXPECT_EQ (wholeEngine.getTelemetryLevel(), cutEngine.getTelemetryLevel());
    }
}
} // namespace
